#pragma once

#include "BookSiteServer.h"
#include "EngineTestSupport.h"
#include "ReaderTestSupport.h"
#include "Unit2.h"

#include <QObject>

#include <memory>

// What the tests of the reader against the loopback book site share: one
// site for the whole test program, and a fresh reader window per test.
class ReaderTestCase : public QObject
{
    Q_OBJECT

protected Q_SLOTS:
    // What most of these tests do before and after: the site started once;
    // for each test the site back to its chapter pages and a new window with
    // a warm engine; the window closed after it. A test that needs more
    // declares its own slot of the same name and calls these.
    void initTestCase();
    void init();
    void cleanup();

protected:
    // For initTestCase(): starts the site and points the engine at it.
    bool startBookSite();
    // The site back to the eleven chapter pages, no faults, no requests seen.
    void resetBookSite();
    // A new reader window for `root`, shown and exposed, once its engine's
    // warm-up has begun: a reader cannot click sooner, and so no test does.
    bool showNewReader(const QString &root = ReaderTest::bookRoot);
    // For cleanup(): the window closed, and the site listening again if a
    // test stopped it.
    bool closeReader();

    BookSiteServer m_site;
    std::unique_ptr<TForm2> m_form;
};
