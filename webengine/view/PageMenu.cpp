#include "webengine/view/PageMenu.h"

#include <QUrl>

namespace PageMenu {

Target targetOf(const QWebEngineContextMenuRequest &request)
{
    Target target;
    target.onLink = request.linkUrl().isValid();
    target.onImage = request.mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
    target.editable = request.isContentEditable();
    target.hasSelection = !request.selectedText().isEmpty();
    target.editFlags = request.editFlags();
    return target;
}

QList<QWebEnginePage::WebAction> actionsFor(const Target &target)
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
        actions.append({QWebEnginePage::CopyImageToClipboard, QWebEnginePage::CopyImageUrlToClipboard});
    // The page itself, away from links, images and selections.
    if (actions.isEmpty())
        actions.append({QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload,
                        QWebEnginePage::SelectAll});
    return actions;
}

} // namespace PageMenu
