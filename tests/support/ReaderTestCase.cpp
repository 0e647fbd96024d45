#include "ReaderTestCase.h"

#include <QTest>

void ReaderTestCase::initTestCase()
{
    QVERIFY(startBookSite());
}

void ReaderTestCase::init()
{
    resetBookSite();
    QVERIFY(showNewReader());
}

void ReaderTestCase::cleanup()
{
    QVERIFY(closeReader());
}

bool ReaderTestCase::startBookSite()
{
    if (!m_site.start())
        return false;
    ReaderTest::prepareEngine(m_site.port());
    return true;
}

void ReaderTestCase::resetBookSite()
{
    m_site.clearResponses();
    m_site.setChapterPages();
    m_site.clearRequests();
}

bool ReaderTestCase::showNewReader(const QString &root, EngineStart start)
{
    m_form = std::make_unique<TForm2>(root);
    m_form->show();
    // Before the event loop runs, the warm-up cannot have begun.
    if (start == EngineStart::AtOnce && !m_form->WebBrowser1->ensureView())
        return false;
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        return false;
    return start == EngineStart::AtOnce || ReaderTest::waitForWarmUpDocument(*m_form);
}

bool ReaderTestCase::closeReader()
{
    m_form.reset();
    return m_site.isListening() || m_site.start();
}
