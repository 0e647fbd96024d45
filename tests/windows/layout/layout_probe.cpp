// Loads the engine module the way Qt loads a plugin on Windows: LoadLibrary
// with the module's full path and no other flags. Without an argument the
// path is the one the program uses (the generated EngineModuleFile.h:
// the module's folder relative to the program, and its file name as the
// build made it); with one, that path. Exit code 0 when the module loaded
// and answered; otherwise Windows' error code, also written to stderr.
#include "EngineModuleFile.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring widen(const char *text)
{
    std::wstring wide;
    for (; *text; ++text)
        wide += static_cast<wchar_t>(*text == '/' ? '\\' : *text);
    return wide;
}

std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring module = argc > 1 ? std::wstring(argv[1])
                                         : programFolder() + L"\\"
            + widen(VARNELIK_MODULE_RELATIVE_DIR) + L"\\" + widen(VARNELIK_MODULE_FILE_NAME);
    HMODULE library = LoadLibraryW(module.c_str());
    if (!library) {
        const DWORD error = GetLastError();
        std::fwprintf(stderr, L"LoadLibrary %ls: error %lu\n", module.c_str(), error);
        return static_cast<int>(error);
    }
    using Answer = int (*)();
    auto answer = reinterpret_cast<Answer>(
        reinterpret_cast<void *>(GetProcAddress(library, "stand_in_module_answer")));
    if (!answer || answer() != 42) {
        std::fwprintf(stderr, L"%ls does not answer as the stand-in module\n", module.c_str());
        return 1;
    }
    std::fwprintf(stderr, L"loaded %ls\n", module.c_str());
    return 0;
}
