#include "webengine/view/ReaderInputWatch.h"

#include <QEvent>

ReaderInputWatch::ReaderInputWatch(QWidget *view)
    : ViewInputFilter(view)
{
}

bool ReaderInputWatch::filterInput(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    // A key bound to a shortcut (Alt+Left) arrives as this alone.
    case QEvent::ShortcutOverride:
        Q_EMIT readerActed();
        break;
    default:
        break;
    }
    return false;
}
