// Stands in for the web engine module: a DLL that links "Qt" (stand_in_qt.dll).
extern "C" __declspec(dllimport) int stand_in_qt_answer();

extern "C" __declspec(dllexport) int stand_in_module_answer()
{
    return stand_in_qt_answer();
}
