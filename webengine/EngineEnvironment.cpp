#include "webengine/EngineEnvironment.h"

#include <QLoggingCategory>
#include <QtGlobal>

namespace {

constexpr char engineFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// The engine's economy mode for machines short of memory: smaller caches in
// the render process. Without it the render process grows by about a fifth
// over a long read (a hundred chapters) before it levels off; with it, by a
// few per cent, and the pages look and load the same.
constexpr char lowMemorySwitch[] = "--enable-low-end-device-mode";

// Page scripts run in V8's interpreter alone, and pages get no WebAssembly:
// the engine gets no security fixes on some systems the reader runs on, and
// the compilers are where most of a script engine's exploitable faults are.
// A chapter's scripts are small; their speed does not change what a reader
// sees. Without --no-expose-wasm, V8 warns that --jitless leaves
// WebAssembly out. Qt takes the quotes away and keeps the space inside.
constexpr char interpreterOnlySwitch[] = "--js-flags=\"--jitless --no-expose-wasm\"";

// Chromium writes its own errors to standard error however its logging is
// set up (a page moving to another site, a message from a page's process
// that came too late): at this level it writes only what ends the engine.
// The level reaches the engine's other processes with their switches.
constexpr char quietLogSwitch[] = "--log-level=3";

#ifdef Q_OS_LINUX
constexpr char accessibilityVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
#endif

} // namespace

EngineEnvironment::EngineEnvironment()
    : m_switches(engineFlagsVariable, readerSwitches() + ' ' + qgetenv(engineFlagsVariable))
#ifdef Q_OS_LINUX
    , m_accessibility(accessibilityVariable, "1")
#endif
{
}

EngineEnvironment::~EngineEnvironment() = default;

bool EngineEnvironment::engineLinesWanted()
{
    const QLoggingCategory engineContext("qt.webenginecontext");
    return engineContext.isInfoEnabled();
}

QByteArray EngineEnvironment::readerSwitches()
{
    // A --log-level in QTWEBENGINE_CHROMIUM_FLAGS comes after the reader's
    // switches, and the engine takes the last one given.
    QByteArray switches = QByteArray(lowMemorySwitch) + ' ' + interpreterOnlySwitch;
    if (!engineLinesWanted())
        switches += QByteArray(" ") + quietLogSwitch;
    return switches;
}

EngineEnvironment::Setting::Setting(const char *name, const QByteArray &value)
    : m_name(name)
{
    if (qEnvironmentVariableIsSet(name))
        m_before = qgetenv(name);
    qputenv(name, value);
}

EngineEnvironment::Setting::~Setting()
{
    if (m_before)
        qputenv(m_name, *m_before);
    else
        qunsetenv(m_name);
}
