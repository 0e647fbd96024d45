#include "controls/TabSwitchKeys.h"

#include <QShortcut>
#include <QTabWidget>

namespace TabSwitchKeys {

namespace {

// Moves by `step` to the nearest tab that can be chosen, round the ends.
void switchBy(QTabWidget *tabs, int step)
{
    const int count = tabs->count();
    int index = tabs->currentIndex();
    for (int tried = 1; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (tabs->isTabVisible(index) && tabs->isTabEnabled(index)) {
            tabs->setCurrentIndex(index);
            return;
        }
    }
}

void bind(QTabWidget *tabs, const QList<QKeySequence> &keys, int step)
{
    auto *shortcut = new QShortcut(tabs);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, tabs, [tabs, step] { switchBy(tabs, step); });
}

} // namespace

void install(QTabWidget *tabs)
{
    bind(tabs, {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
         1);
    // Shift+Tab arrives as Backtab from the keyboard.
    bind(tabs,
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
         -1);
}

} // namespace TabSwitchKeys
