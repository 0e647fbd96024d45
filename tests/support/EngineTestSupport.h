#pragma once

// Helpers for tests that look into the reader's web page. They link Qt
// WebEngine, so in these tests Qt makes the engine's shared OpenGL context
// itself (see tst_enginewarmup for the program's own way).

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <optional>

class QWebEngineView;
class TForm2;

namespace ReaderTest {

// A page whose script `script` may call report(value) to write what
// happened into the element "result"; `body` comes before the script.
QByteArray scriptPage(const QString &script, const QString &body = QString());

// The engine's view inside the form's web view, once it exists.
QWebEngineView *engineView(const TForm2 &form);

// Waits until the form's web view has warmed the engine up: the page view
// made by the warm-up has shown its empty document. False if that does not
// come.
bool waitForWarmUpDocument(const TForm2 &form);

// Runs a script in the page apart from the page's own scripts and waits for
// its value. An invalid QVariant when it cannot come: the page started a
// load or moved to another address (the document the script ran in may be
// gone), its render process died, or the timeout passed.
QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs = 10000);

// The text of the element with this id, or a null string if there is none.
QString elementText(QWebEngineView *view, const QString &id);

// The centre of the element with this id, in the view's coordinates.
std::optional<QPoint> elementCentre(QWebEngineView *view, const QString &id);

// A real click of the reader's on the element with this id: the pointer
// comes to it first, and the button is pressed once the page has seen it
// there (the element is hovered; for a link, the page has reported it as
// the link under the pointer). False if the element is not there or the
// page never saw the pointer on it.
bool clickElement(QWebEngineView *view, const QString &id);

// How long the page's loads may go without progress before they are given
// up. False if the page has no such limit.
bool setStallTimeout(QWebEngineView *view, int milliseconds);

} // namespace ReaderTest
