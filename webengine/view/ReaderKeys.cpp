#include "webengine/view/ReaderKeys.h"

#include "webengine/rules/ZoomSteps.h"
#include "webengine/view/FindBar.h"
#include "webengine/view/WheelZoom.h"

#include <QShortcut>
#include <QWebEngineView>

namespace ReaderKeys {

namespace {

template<typename Action>
void bind(QWebEngineView *view, const QList<QKeySequence> &keys, Action action)
{
    // A window shortcut of the view is live only while the view is visible.
    auto *shortcut = new QShortcut(view);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    QObject::connect(shortcut, &QShortcut::activated, view, action);
}

} // namespace

void install(QWebEngineView *view, FindBar *findBar)
{
    // On a main keyboard "+" is Shift+=: Ctrl+Shift+= arrives as Ctrl+Shift
    // with the "+" key, which Ctrl++ alone does not match.
    bind(view, {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)},
         [view] { view->setZoomFactor(ZoomSteps::larger(view->zoomFactor())); });
    bind(view, {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
         [view] { view->setZoomFactor(ZoomSteps::smaller(view->zoomFactor())); });
    bind(view, {QKeySequence(Qt::CTRL | Qt::Key_0)},
         [view] { view->setZoomFactor(ZoomSteps::normal); });
    new WheelZoom(view);

    bind(view, {QKeySequence(Qt::CTRL | Qt::Key_F)}, [findBar] { findBar->open(); });
    bind(view, {QKeySequence(Qt::Key_F3)}, [findBar] { findBar->findNext(); });
    bind(view, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [findBar] { findBar->findPrevious(); });

    bind(view, {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)},
         [view] { view->back(); });
    bind(view, {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
         [view] { view->forward(); });
}

} // namespace ReaderKeys
