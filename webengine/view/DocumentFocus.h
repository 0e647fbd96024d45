#pragma once

class QString;
class QWidget;

// For a screen reader, the page's document as the focus: Qt tells of the
// engine's render widget taking the keyboard, an object that is not in the
// page's tree; this tells of the document, which bears the page's title.
//
// The document's accessible object is the engine's, built without run-time
// type information, so this file is compiled without the sanitizer's check
// of dynamic types (which needs that information).
namespace DocumentFocus {

// Whether the accessible document of `view` (a QWebEngineView) bears `title`,
// that is, whether the page has reached the accessibility side yet.
bool documentBears(QWidget *view, const QString &title);

// Tells that the focus is on the document of `view`; false if it has none.
bool tell(QWidget *view);

} // namespace DocumentFocus
