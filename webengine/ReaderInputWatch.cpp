#include "webengine/ReaderInputWatch.h"

#include <QChildEvent>
#include <QWidget>

ReaderInputWatch::ReaderInputWatch(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    // The engine's input widget comes when a page first shows and again
    // with each new render process.
    view->installEventFilter(this);
    for (QObject *child : view->children())
        watch(child);
}

void ReaderInputWatch::watch(QObject *child)
{
    if (child->isWidgetType())
        child->installEventFilter(this);
}

bool ReaderInputWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_view)
            watch(static_cast<QChildEvent *>(event)->child());
        break;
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
