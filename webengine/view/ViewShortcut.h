#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QShortcut>
#include <QWidget>

// The reader's keys on the view: they work wherever the keyboard is in the
// window, the page included (the engine would keep them for itself), but
// only while the view shows, that is while its tab is current.
namespace ViewShortcut {

template<typename Receiver, typename Action>
QShortcut *bind(QWidget *view, const QList<QKeySequence> &keys, const Receiver *receiver,
                Action action)
{
    // A window shortcut of the view is live only while the view is visible.
    auto *shortcut = new QShortcut(view);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    QObject::connect(shortcut, &QShortcut::activated, receiver, action);
    return shortcut;
}

} // namespace ViewShortcut
