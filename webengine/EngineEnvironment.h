#pragma once

#include <QByteArray>

#include <optional>

// The environment Qt WebEngine reads as the engine starts, set for as long
// as this object lives and then put back as it was, so that programs the
// reader hands a link to (a mail program) inherit none of it:
// - QTWEBENGINE_CHROMIUM_FLAGS, whose switches Qt adds to the engine's
//   command line: the reader's own switches go in front of any a developer
//   has set;
// - on Linux, QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY, without which Qt
//   WebEngine keeps chapter pages from screen readers. This is the
//   program's own choice, not left to the reader's environment. (On
//   Windows pages are exposed by default.)
// The engine reads both once, when the first use of a profile starts it.
class EngineEnvironment
{
public:
    EngineEnvironment();
    ~EngineEnvironment();
    EngineEnvironment(const EngineEnvironment &) = delete;
    EngineEnvironment &operator=(const EngineEnvironment &) = delete;

    // The switches put in front of the developer's.
    static QByteArray readerSwitches();
    // Whether a developer asked for the engine's own lines on standard
    // error, through the Qt logging rule that brings back its start-up
    // report (QT_LOGGING_RULES="qt.webenginecontext.info=true").
    static bool engineLinesWanted();

private:
    // A variable set for the engine's start and put back afterwards.
    class Setting
    {
    public:
        Setting(const char *name, const QByteArray &value);
        ~Setting();
        Setting(const Setting &) = delete;
        Setting &operator=(const Setting &) = delete;

    private:
        const char *m_name;
        // Its value before; none if it was not set.
        std::optional<QByteArray> m_before;
    };

    Setting m_switches;
#ifdef Q_OS_LINUX
    Setting m_accessibility;
#endif
};
