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
    // On a main keyboard "+" is Shift+=. The window system offers that press
    // as both Ctrl+Shift+= and Ctrl++; were both bound, Qt would take the
    // press as ambiguous and zoom not at all, so only the "+" forms are.
    // Ctrl+Shift++ is how the press comes when the key map is not consulted.
    bind(view,
         {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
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
