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
    if (start == EngineStart::FirstClick && !m_form->WebBrowser1->ensureView())
        return false;
    return QTest::qWaitForWindowExposed(m_form.get()) && ReaderTest::waitForWarmUp(*m_form);
}

bool ReaderTestCase::closeReader()
{
    m_form.reset();
    return m_site.isListening() || m_site.start();
}
