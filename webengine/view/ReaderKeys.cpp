#include "webengine/view/ReaderKeys.h"

#include "webengine/rules/ZoomSteps.h"
#include "webengine/view/ViewShortcut.h"
#include "webengine/view/WheelZoom.h"

#include <QWebEngineView>

namespace ReaderKeys {

namespace {

template<typename Action>
void bind(QWebEngineView *view, const QList<QKeySequence> &keys, Action action)
{
    ViewShortcut::bind(view, keys, view, action);
}

} // namespace

void install(QWebEngineView *view)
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

    bind(view, {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)},
         [view] { view->back(); });
    bind(view, {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
         [view] { view->forward(); });
}

} // namespace ReaderKeys
