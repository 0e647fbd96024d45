// The question before a link goes to another program: the address shown
// whole and readable, exactly as it will be handed over (a mail link with
// only the headers that are handed over); too long an address
// refused at once; a word when no program took the link; and the reader's
// window still closes, with the question, while it is open.

#include "TestWaits.h"
#include "webengine/view/ExternalLinkPrompt.h"
#include "webengine/rules/MailtoLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace ExternalLinkPrompt;

namespace {

// Takes what would go to another program, without starting one.
class HandOverCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> caught;

public Q_SLOTS:
    void take(const QUrl &url) { caught.append(url); }
};

} // namespace

class LinkPromptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readableAddress_data();
    void readableAddress();
    void showsTheWholeAddressInTheWindow();
    void refusesTooLongAnAddress();
    void handsOverOnYesAndSaysWhenNothingTookIt_data();
    void handsOverOnYesAndSaysWhenNothingTookIt();
    void closingTheWindowClosesTheQuestion();

private:
    QDialog *prompt() const { return m_window->findChild<QDialog *>(QLatin1String(dialogName)); }
    QPlainTextEdit *address() const
    {
        return prompt() ? prompt()->findChild<QPlainTextEdit *>(QLatin1String(addressName))
                        : nullptr;
    }

    std::unique_ptr<QWidget> m_window;
    HandOverCatcher m_catcher;
};

void LinkPromptTest::init()
{
    // The reader's window at its designed size.
    m_window = std::make_unique<QWidget>();
    m_window->resize(364, 480);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_catcher, "take");
    m_catcher.caught.clear();
}

void LinkPromptTest::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    m_window.reset();
}

void LinkPromptTest::readableAddress_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QString>("shown");

    QTest::addRow("Cyrillic subject")
        << QByteArray("mailto:a@b.ru?subject=%D0%92%D0%BE%D0%BF%D1%80%D0%BE%D1%81")
        << QStringLiteral("mailto:a@b.ru?subject=Вопрос");
    QTest::addRow("spaces and letters")
        << QByteArray("mailto:a@b?body=%41%20b") << QStringLiteral("mailto:a@b?body=A b");
    QTest::addRow("delimiters stay escaped")
        << QByteArray("mailto:a@b?subject=x%26attach%3D%2Fetc%2Fpasswd%25")
        << QStringLiteral("mailto:a@b?subject=x%26attach%3D%2Fetc%2Fpasswd%25");
    QTest::addRow("line breaks and controls show")
        << QByteArray("mailto:a@b?body=1%0D%0A2%00%7F")
        << QStringLiteral("mailto:a@b?body=1%0D%0A2%00%7F");
    QTest::addRow("bidi override shows") << QByteArray("mailto:a@b?subject=%E2%80%AEtxt.exe")
                                         << QStringLiteral("mailto:a@b?subject=%E2%80%AEtxt.exe");
    QTest::addRow("zero-width and odd spaces show")
        << QByteArray("mailto:a%E2%80%8B@b?s=%C2%A0%E2%80%A8")
        << QStringLiteral("mailto:a%E2%80%8B@b?s=%C2%A0%E2%80%A8");
    QTest::addRow("broken UTF-8 stays escaped")
        << QByteArray("mailto:a@b?s=%D0%D0%92%FF") << QStringLiteral("mailto:a@b?s=%D0В%FF");
    QTest::addRow("stray percent signs")
        << QByteArray("tel:%4%zz%") << QStringLiteral("tel:%4%zz%");
}

void LinkPromptTest::readableAddress()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QString, shown);
    QCOMPARE(ExternalLinkPrompt::readableAddress(encoded), shown);
}

void LinkPromptTest::showsTheWholeAddressInTheWindow()
{
    // A long mail link with an attachment header far out at the end: it is
    // not handed over, and so not shown either.
    const QUrl url(QStringLiteral("mailto:a@b.ru?subject=%1&body=%2&attach=/home/reader/secret")
                       .arg(QStringLiteral("Тема"), QString(4000, QLatin1Char('x'))));
    offer(m_window.get(), url);
    QTRY_VERIFY(prompt() && prompt()->isVisible());
    QVERIFY(address());
    QCOMPARE(address()->toPlainText(),
             ExternalLinkPrompt::readableAddress(MailtoLink::handedOver(url).toEncoded()));
    QVERIFY(address()->toPlainText().endsWith(QString(4000, QLatin1Char('x'))));
    QVERIFY(!address()->toPlainText().contains(QLatin1String("attach")));
    QVERIFY(address()->toPlainText().contains(QStringLiteral("subject=Тема")));
    // Wrapped, not clipped, selectable, and the question fits the window.
    QCOMPARE(address()->horizontalScrollBar()->maximum(), 0);
    QVERIFY(address()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(address()->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QVERIFY(prompt()->frameGeometry().width() <= m_window->frameGeometry().width());
    QVERIFY(prompt()->height() <= m_window->height());
    // Everything on it is Russian, and nothing is handed over yet.
    for (const QPushButton *button : prompt()->findChildren<QPushButton *>())
        QVERIFY2(!button->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(button->text()));
    QVERIFY(m_catcher.caught.isEmpty());
    // A second offer while one is open is dropped.
    offer(m_window.get(), url);
    QCOMPARE(m_window->findChildren<QDialog *>().size(), 1);
}

void LinkPromptTest::refusesTooLongAnAddress()
{
    const QUrl url(QStringLiteral("mailto:a@b.ru?body=") + QString(1024 * 1024, QLatin1Char('x')));
    offer(m_window.get(), url);
    QVERIFY(!prompt());
    auto *refusal = m_window->findChild<QMessageBox *>(QLatin1String(refusedName));
    QVERIFY(refusal);
    QTRY_VERIFY(refusal->isVisible());
    QVERIFY(refusal->text().contains(QStringLiteral("слишком длинная")));
    QVERIFY(m_catcher.caught.isEmpty());

    // Just under the limit it is asked about.
    refusal->close();
    QTRY_VERIFY(!m_window->findChild<QMessageBox *>());
    const QString prefix = QStringLiteral("mailto:a@b.ru?body=");
    offer(m_window.get(),
          QUrl(prefix + QString(maximumAddressLength - prefix.size(), QLatin1Char('x'))));
    QTRY_VERIFY(prompt() && prompt()->isVisible());
}

void LinkPromptTest::handsOverOnYesAndSaysWhenNothingTookIt_data()
{
    QTest::addColumn<bool>("taken");
    QTest::addRow("a program takes it") << true;
    QTest::addRow("no program takes it") << false;
}

void LinkPromptTest::handsOverOnYesAndSaysWhenNothingTookIt()
{
    QFETCH(bool, taken);
    // openUrl() fails when the handler cannot be called.
    if (!taken)
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_catcher, "noSuchSlot");
    const QUrl url(QStringLiteral("mailto:a@b.ru?subject=%D0%92&Attachment=%2Fhome%2Freader"));
    offer(m_window.get(), url);
    QTRY_VERIFY(prompt() && prompt()->isVisible());
    if (!taken)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("noSuchSlot")));
    QTest::mouseClick(prompt()->findChild<QPushButton *>(QLatin1String(openButtonName)),
                      Qt::LeftButton);
    QTRY_VERIFY(!prompt());
    const QUrl handed(QStringLiteral("mailto:a@b.ru?subject=%D0%92"));
    QCOMPARE(m_catcher.caught, taken ? QList<QUrl>{handed} : QList<QUrl>{});
    auto *notOpened = m_window->findChild<QMessageBox *>(QLatin1String(notOpenedName));
    QCOMPARE(notOpened != nullptr, !taken);
    if (notOpened)
        QVERIFY(notOpened->text().contains(QStringLiteral("Ни одна программа")));
}

void LinkPromptTest::closingTheWindowClosesTheQuestion()
{
    offer(m_window.get(), QUrl(QStringLiteral("mailto:a@b.ru")));
    QTRY_VERIFY(prompt() && prompt()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(prompt()));
    const QPointer<QDialog> question = prompt();

    // The window manager's close request, as Alt+F4 or the title bar sends
    // it, while the program runs its event loop: the loop ends by itself,
    // as the program's does when its last window closes. (The guard only
    // bounds the wait if it does not.)
    QTimer::singleShot(0, this, [this] {
        QProcess::execute(QStringLiteral("wmctrl"),
                          {QStringLiteral("-i"), QStringLiteral("-c"),
                           QStringLiteral("0x%1").arg(m_window->winId(), 0, 16)});
    });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(20000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!m_window->isVisible());
    // The program then frees its window, and the question with it.
    m_window.reset();
    QVERIFY(!question);
}

QTEST_MAIN(LinkPromptTest)
#include "tst_linkprompt.moc"
