#include "Application.h"

#include <QMessageBox>
#include <QPushButton>

#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &exception) {
        // The standard library and the system write their messages in the
        // system's own encoding.
        showException(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        showException(tr("Неизвестная ошибка."));
    }
    return false;
}

void Application::showException(const QString &message)
{
    // Showing the message must not throw in its turn: that would end the
    // program after all.
    try {
        QWidget *window = m_mainWindow ? m_mainWindow.data() : activeWindow();
        // One box at a time: a handler that throws again and again (on every
        // paint) changes the message instead of piling up boxes.
        auto *box = window ? window->findChild<QMessageBox *>(QLatin1String(exceptionBoxName),
                                                              Qt::FindDirectChildrenOnly)
                           : nullptr;
        if (!box) {
            box = new QMessageBox(QMessageBox::Critical, tr("Ошибка"), QString(), QMessageBox::Ok,
                                  window);
            box->setObjectName(QLatin1String(exceptionBoxName));
            box->setAttribute(Qt::WA_DeleteOnClose);
            // Not modal: the reader's window stays free to be used and
            // closed, and no event loop of its own runs inside this call.
            box->setWindowModality(Qt::NonModal);
            box->button(QMessageBox::Ok)->setText(tr("Закрыть"));
        }
        box->setText(message);
        box->show();
        box->raise();
    } catch (...) {
    }
}
