#include "webengine/ExternalLinkPrompt.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace ExternalLinkPrompt {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ExternalLinkPrompt", text);
}

} // namespace

void offer(QWidget *parent, const QUrl &url)
{
    const QString name = QString::fromLatin1(dialogName);
    if (parent && parent->findChild<QMessageBox *>(name, Qt::FindDirectChildrenOnly))
        return;

    auto *box = new QMessageBox(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(tr("Открыть в другой программе?"));
    box->setTextFormat(Qt::PlainText);
    box->setText(tr("Ссылка ведёт не на веб-страницу. Открыть её в другой программе?"));
    // The exact address that would be handed over, encoded, so that look-alike
    // characters cannot pass for something else.
    box->setInformativeText(url.toString(QUrl::FullyEncoded));
    QPushButton *open = box->addButton(tr("Открыть"), QMessageBox::AcceptRole);
    open->setObjectName(QString::fromLatin1(openButtonName));
    QPushButton *keep = box->addButton(tr("Не открывать"), QMessageBox::RejectRole);
    keep->setObjectName(QString::fromLatin1(keepButtonName));
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [open, url](QAbstractButton *clicked) {
        if (clicked == open)
            QDesktopServices::openUrl(url);
    });
    box->open();
}

} // namespace ExternalLinkPrompt
