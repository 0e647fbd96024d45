#include "webengine/view/PageMenu.h"

#include <QAction>
#include <QMenu>
#include <QUrl>
#include <QWebEngineView>

PageMenu::Target PageMenu::targetOf(const QWebEngineContextMenuRequest &request)
{
    Target target;
    target.onLink = request.linkUrl().isValid();
    target.onImage = request.mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
    target.editable = request.isContentEditable();
    target.hasSelection = !request.selectedText().isEmpty();
    target.editFlags = request.editFlags();
    return target;
}

QList<QWebEnginePage::WebAction> PageMenu::actionsFor(const Target &target)
{
    using Flag = QWebEngineContextMenuRequest::EditFlag;
    QList<QWebEnginePage::WebAction> actions;
    if (target.editable) {
        const auto offer = [&](Flag flag, QWebEnginePage::WebAction action) {
            if (target.editFlags.testFlag(flag))
                actions.append(action);
        };
        offer(Flag::CanUndo, QWebEnginePage::Undo);
        offer(Flag::CanRedo, QWebEnginePage::Redo);
        offer(Flag::CanCut, QWebEnginePage::Cut);
        offer(Flag::CanCopy, QWebEnginePage::Copy);
        offer(Flag::CanPaste, QWebEnginePage::Paste);
        offer(Flag::CanPaste, QWebEnginePage::PasteAndMatchStyle);
        offer(Flag::CanSelectAll, QWebEnginePage::SelectAll);
        return actions;
    }
    if (target.hasSelection)
        actions.append(QWebEnginePage::Copy);
    if (target.onLink)
        actions.append(QWebEnginePage::CopyLinkToClipboard);
    if (target.onImage)
        actions.append(
            {QWebEnginePage::CopyImageToClipboard, QWebEnginePage::CopyImageUrlToClipboard});
    if (isPageItself(target))
        actions.append({QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload,
                        QWebEnginePage::SelectAll});
    return actions;
}

bool PageMenu::isPageItself(const Target &target)
{
    return !target.editable && !target.hasSelection && !target.onLink && !target.onImage;
}

void PageMenu::addReaderAction(QAction *action)
{
    m_readerActions.append(action);
}

void PageMenu::exec(QWebEngineView *view, const QPoint &globalPos) const
{
    const QWebEngineContextMenuRequest *request = view->lastContextMenuRequest();
    if (!request)
        return;
    const Target target = targetOf(*request);
    QList<QAction *> items;
    for (QWebEnginePage::WebAction action : actionsFor(target))
        items.append(view->pageAction(action));
    if (isPageItself(target)) {
        for (const QPointer<QAction> &action : m_readerActions)
            items.append(action);
    }
    QMenu menu(view);
    for (QAction *item : items) {
        if (item && item->isEnabled() && item->isVisible())
            menu.addAction(item);
    }
    if (menu.isEmpty())
        return;
    menu.exec(globalPos);
}
