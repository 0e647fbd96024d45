// The application object's default handler: an exception that escapes an
// event handler shows its message in a Russian box owned by the window, and
// the reader goes on: the event loop runs, and the window still opens
// chapters and switches tabs. (The window alone: no engine starts.)

#include "Application.h"
#include "TestWaits.h"
#include "Unit2.h"
#include "WindowTestSupport.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

Q_DECLARE_METATYPE(std::function<void()>)

using namespace ReaderTest;

class ApplicationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void exceptionFromAClickHandler_data();
    void exceptionFromAClickHandler();
    void exceptionFromATimer();

private:
    QMessageBox *box() const
    {
        return m_form->findChild<QMessageBox *>(QLatin1String(Application::exceptionBoxName),
                                                Qt::FindDirectChildrenOnly);
    }
    // Opens chapter `row` and comes back to the contents, as a reader does.
    void readerOpensChapter(int row);

    std::unique_ptr<TForm2> m_form;
};

void ApplicationTest::initTestCase()
{
    QVERIFY(withoutEngineModule());
    QVERIFY(qobject_cast<Application *>(QCoreApplication::instance()));
}

void ApplicationTest::init()
{
    m_form = std::make_unique<TForm2>(bookRoot);
    static_cast<Application *>(QCoreApplication::instance())->setMainWindow(m_form.get());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void ApplicationTest::cleanup()
{
    m_form.reset();
}

void ApplicationTest::readerOpensChapter(int row)
{
    QPushButton *button = m_form->chapterButtons().at(row - 1);
    openChapter(*m_form, row);
    QCOMPARE(m_form->TabControl1->currentIndex(), 1);
    QVERIFY(!button->isVisible());
    clickTabHeader(*m_form, 0);
    QCOMPARE(m_form->TabControl1->currentIndex(), 0);
}

void ApplicationTest::exceptionFromAClickHandler_data()
{
    QTest::addColumn<std::function<void()>>("fault");
    QTest::addColumn<QString>("message");

    QTest::addRow("a standard exception")
        << std::function<void()>([] { throw std::runtime_error("Сбой в обработчике"); })
        << QStringLiteral("Сбой в обработчике");
    QTest::addRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                   << QString::fromLatin1(std::bad_alloc().what());
    QTest::addRow("anything else")
        << std::function<void()>([] { throw 42; }) << QStringLiteral("Неизвестная ошибка.");
}

void ApplicationTest::exceptionFromAClickHandler()
{
    QFETCH(std::function<void()>, fault);
    QFETCH(QString, message);
    // A second handler on the first chapter's button, after its own.
    connect(m_form->Button1, &QPushButton::clicked, m_form.get(), fault);
    // The click's delivery ends with the exception, so the test's mouse
    // says the release was not taken.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not accepted")));
    openChapter(*m_form, 1);

    QVERIFY(box());
    QTRY_VERIFY(box()->isVisible());
    QCOMPARE(box()->text(), message);
    QCOMPARE(box()->parentWidget(), m_form.get());
    QCOMPARE(box()->windowModality(), Qt::NonModal);
    // Russian, all of it.
    QVERIFY(!box()->windowTitle().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));
    for (const QPushButton *button : box()->findChildren<QPushButton *>())
        QVERIFY2(!button->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(button->text()));

    // The handler's own work was done before the exception; the reader goes
    // on, with the box open and after closing it.
    QVERIFY(!m_form->Button1->isVisible());
    clickTabHeader(*m_form, 0);
    readerOpensChapter(2);
    QTest::mouseClick(box()->button(QMessageBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!box());
    readerOpensChapter(3);
}

void ApplicationTest::exceptionFromATimer()
{
    // Thrown twice: one box, with the later message.
    QTimer::singleShot(0, m_form.get(), [] { throw std::runtime_error("первый"); });
    QTimer::singleShot(0, m_form.get(), [] { throw std::runtime_error("второй"); });
    QTRY_VERIFY(box() && box()->text() == QStringLiteral("второй"));
    QCOMPARE(m_form->findChildren<QMessageBox *>().size(), 1);
    readerOpensChapter(4);
}

int main(int argc, char **argv)
{
    Application application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
