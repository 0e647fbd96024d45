#pragma once

#include <QList>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>

// Which of the engine's actions the page's context menu offers: only what
// applies to what is under the pointer, and only what works in a reader
// with one view that saves nothing.
namespace PageMenu {

struct Target
{
    bool onLink = false;
    bool onImage = false;
    bool editable = false;
    bool hasSelection = false;
    QWebEngineContextMenuRequest::EditFlags editFlags;
};

Target targetOf(const QWebEngineContextMenuRequest &request);

QList<QWebEnginePage::WebAction> actionsFor(const Target &target);

} // namespace PageMenu
