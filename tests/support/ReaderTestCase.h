#pragma once

#include "BookSiteServer.h"
#include "EngineTestSupport.h"
#include "WindowTestSupport.h"
#include "Unit2.h"

#include <QObject>

#include <memory>

// What the tests of the reader against the loopback book site share: one
// site for the whole test program, and a fresh reader window per test.
class ReaderTestCase : public QObject
{
    Q_OBJECT

public:
    // How a new window's engine starts. Either way the test knows which
    // path it takes, however long it takes to click.
    enum class EngineStart {
        // The page view is made at once, before the warm-up can begin, as
        // when a reader clicks a chapter straight away: the first page the
        // engine loads is the chapter. Quick; for tests of what pages do.
        AtOnce,
        // The warm-up has run: the view has shown its empty document, as a
        // reader usually finds the engine. For tests of what follows it.
        WarmedUp,
    };

protected Q_SLOTS:
    // What most of these tests do before and after: the site started once;
    // for each test the site back to its chapter pages and a new window
    // (EngineStart::AtOnce); the window closed after it. A test that needs more
    // declares its own slot of the same name and calls these.
    void initTestCase();
    void init();
    void cleanup();

protected:
    // For initTestCase(): starts the site and points the engine at it.
    bool startBookSite();
    // The site back to the eleven chapter pages, no faults, no requests seen.
    void resetBookSite();
    // A new reader window for `root`, shown and exposed, with its engine
    // started as asked.
    bool showNewReader(const QString &root = ReaderTest::bookRoot,
                       EngineStart start = EngineStart::AtOnce);
    // For cleanup(): the window closed, and the site listening again if a
    // test stopped it.
    bool closeReader();

    BookSiteServer m_site;
    std::unique_ptr<TForm2> m_form;
};
