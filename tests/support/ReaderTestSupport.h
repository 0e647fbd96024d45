#pragma once

// Helpers for tests that drive the reader's window against a book site.

#include <QList>
#include <QString>
#include <QVariant>

class QWebEngineView;
class TButton;
class TForm2;

namespace ReaderTest {

// The made-up host name the tests serve the book under. Chromium maps it
// onto the loopback server, so pages come from a non-secure origin, as on
// the real site.
inline const QString bookHost = QStringLiteral("book.example.test");
inline const QString bookRoot = QStringLiteral("http://book.example.test");

// Points the engine module search at the build tree and maps bookHost onto
// the loopback port; call before the first page loads.
void prepareEngine(quint16 serverPort);

// The engine's view inside the form's web view, once it exists.
QWebEngineView *engineView(const TForm2 &form);

// Button1 .. Button11, in list order.
QList<TButton *> chapterButtons(const TForm2 &form);

// Clicks chapter `row`'s button (1..11), as the reader does; returns when
// its handler has, that is after the slide.
void openChapter(const TForm2 &form, int row);

// Clicks the header of tab `index` (0 the contents, 1 the content).
void clickTabHeader(const TForm2 &form, int index);

// Runs a script in the page apart from the page's own scripts and waits for
// its value; an invalid QVariant when it does not come within the timeout.
QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs = 10000);

// The text of the element with this id, or a null string if there is none.
QString elementText(QWebEngineView *view, const QString &id);

} // namespace ReaderTest
