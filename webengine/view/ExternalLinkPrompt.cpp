#include "webengine/view/ExternalLinkPrompt.h"

#include "webengine/rules/MailtoLink.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QUrl>
#include <QVBoxLayout>

namespace ExternalLinkPrompt {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ExternalLinkPrompt", text);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool showsAsItself(char32_t character)
{
    if (character == U' ')
        return true;
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

bool decodesSafely(uchar byte)
{
    // Letters, digits, "-._~" and the space: never delimiters.
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
        || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~'
        || byte == ' ';
}

// One UTF-8 character starting at bytes[at], or 0 if it is not a whole,
// valid one; its length in bytes goes to *length.
char32_t utf8Character(const QByteArray &bytes, qsizetype at, int *length)
{
    const auto lead = static_cast<uchar>(bytes.at(at));
    const int size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (size == 0 || at + size > bytes.size())
        return 0;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes.mid(at, size));
    if (decoder.hasError() || decoded.isEmpty() || decoded.contains(QChar::ReplacementCharacter))
        return 0;
    const char32_t character = decoded.toUcs4().value(0);
    if (decoded.toUcs4().size() != 1)
        return 0;
    *length = size;
    return character;
}

QString escaped(const QByteArray &bytes)
{
    QString text;
    for (const char byte : bytes)
        text +=
            QStringLiteral("%%1").arg(static_cast<uchar>(byte), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

void showMessage(QWidget *parent, const char *name, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Ссылка не открыта"), text,
                                QMessageBox::Ok, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->button(QMessageBox::Ok)->setText(tr("Закрыть"));
    // show(), not open(): open() would make it window-modal.
    box->show();
}

void handOver(QWidget *parent, const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        showMessage(parent, notOpenedName,
                    tr("Ни одна программа не взялась открыть эту ссылку. Возможно, для таких "
                       "ссылок на компьютере нет программы."));
}

} // namespace

QString readableAddress(const QByteArray &encoded)
{
    // Bytes of the escapes in a row, decoded together so that a character
    // written as several escapes comes out whole.
    QString text;
    qsizetype at = 0;
    while (at < encoded.size()) {
        if (encoded.at(at) != '%' || at + 2 >= encoded.size() || hexValue(encoded.at(at + 1)) < 0
            || hexValue(encoded.at(at + 2)) < 0) {
            text += QLatin1Char(encoded.at(at));
            ++at;
            continue;
        }
        QByteArray run;
        while (at + 2 < encoded.size() && encoded.at(at) == '%' && hexValue(encoded.at(at + 1)) >= 0
               && hexValue(encoded.at(at + 2)) >= 0) {
            run += char(hexValue(encoded.at(at + 1)) * 16 + hexValue(encoded.at(at + 2)));
            at += 3;
        }
        for (qsizetype i = 0; i < run.size();) {
            const auto byte = static_cast<uchar>(run.at(i));
            if (byte < 0x80) {
                text +=
                    decodesSafely(byte) ? QString(QLatin1Char(char(byte))) : escaped(run.mid(i, 1));
                ++i;
                continue;
            }
            int length = 0;
            const char32_t character = utf8Character(run, i, &length);
            if (character != 0 && showsAsItself(character)) {
                text += QString::fromUcs4(&character, 1);
                i += length;
            } else {
                text += escaped(run.mid(i, qMax(length, 1)));
                i += qMax(length, 1);
            }
        }
    }
    return text;
}

void offer(QWidget *parent, const QUrl &link)
{
    // What the dialog shows is exactly what is handed over.
    const QUrl url = MailtoLink::handedOver(link);
    if (parent
        && (parent->findChild<QDialog *>(QString::fromLatin1(dialogName),
                                         Qt::FindDirectChildrenOnly)
            || parent->findChild<QDialog *>(QString::fromLatin1(refusedName),
                                            Qt::FindDirectChildrenOnly))) {
        return;
    }
    const QByteArray encoded = url.toEncoded();
    if (encoded.size() > maximumAddressLength) {
        showMessage(parent, refusedName,
                    tr("Ссылка слишком длинная (%1 знаков), чтобы передавать её другой программе; "
                       "читалка её не открывает.")
                        .arg(encoded.size()));
        return;
    }

    auto *box = new QDialog(parent);
    box->setObjectName(QString::fromLatin1(dialogName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal (show(), not open()): a modal dialog would keep the
    // reader's window from being closed while it is open.
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(tr("Открыть в другой программе?"));

    auto *question =
        new QLabel(tr("Ссылка ведёт не на веб-страницу. Открыть её в другой программе?"), box);
    question->setWordWrap(true);
    question->setTextFormat(Qt::PlainText);

    // The whole address, wrapped anywhere, selectable, scrolled if it is long.
    auto *address = new QPlainTextEdit(box);
    address->setObjectName(QString::fromLatin1(addressName));
    address->setAccessibleName(tr("Адрес ссылки"));
    address->setReadOnly(true);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    address->setWordWrapMode(QTextOption::WrapAnywhere);
    address->setPlainText(readableAddress(encoded));
    question->setBuddy(address);

    auto *buttons = new QDialogButtonBox(box);
    QPushButton *open = buttons->addButton(tr("Открыть"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QString::fromLatin1(openButtonName));
    QPushButton *keep = buttons->addButton(tr("Не открывать"), QDialogButtonBox::RejectRole);
    keep->setObjectName(QString::fromLatin1(keepButtonName));
    keep->setDefault(true);
    keep->setFocus();

    auto *column = new QVBoxLayout(box);
    column->addWidget(question);
    column->addWidget(address, 1);
    column->addWidget(buttons);

    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    QWidget *window = parent ? parent->window() : nullptr;
    QObject::connect(box, &QDialog::accepted, box, [window, url] { handOver(window, url); });

    // As wide as the reader's window allows, never wider or taller.
    if (window) {
        const QSize room = window->size();
        box->setMaximumSize(room);
        box->resize(room.width(), qMin(room.height(), box->sizeHint().height() + 80));
    }
    box->show();
}

} // namespace ExternalLinkPrompt
