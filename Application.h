#pragma once

#include <QApplication>
#include <QPointer>

// The application object: QApplication with a default handler for
// exceptions. An exception that escapes an event handler (a click's, a
// timer's, a key's) would otherwise pass into Qt's own code, which ends the
// program; here it stops at the event's delivery, its message is shown in a
// box owned by the main window, and the event loop goes on.
class Application : public QApplication
{
    Q_OBJECT

public:
    // The object name of the box that shows an exception's message.
    static constexpr char exceptionBoxName[] = "exceptionMessage";

    Application(int &argc, char **argv);

    // The window that owns the box; without one, the active window does.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void showException(const QString &message);

    QPointer<QWidget> m_mainWindow;
};
