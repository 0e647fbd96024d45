#pragma once

#include "BookSiteServer.h"
#include "ReaderTestSupport.h"
#include "Unit2.h"

#include <QObject>

#include <memory>

// What the tests of the reader against the loopback book site share: one
// site for the whole test program, and a fresh reader window per test.
class ReaderTestCase : public QObject
{
    Q_OBJECT

protected:
    // For initTestCase(): starts the site and points the engine at it.
    bool startBookSite();
    // The site back to the eleven chapter pages, no faults, no requests seen.
    void resetBookSite();
    // A new reader window for `root`, shown and exposed.
    bool showNewReader(const QString &root = ReaderTest::bookRoot);
    // For cleanup(): the window closed, and the site listening again if a
    // test stopped it.
    bool closeReader();

    BookSiteServer m_site;
    std::unique_ptr<TForm2> m_form;
};
