#pragma once

// Helpers for tests that drive the reader's window against a book site.
// They need no Qt WebEngine: a test that links only these starts the engine
// the way the program does, through the module (see EngineTestSupport.h
// for looking into the page).

#include <QString>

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

// Points the engine module search at an empty folder, so that no engine
// ever starts: for tests of the window alone, whatever they wait for.
// Returns false if the folder cannot be made.
bool withoutEngineModule();

// Waits until the form's web view has begun to warm the engine up, as it
// does a moment after the window is first painted: the page view exists,
// made by the warm-up and not by a click. False if that does not come
// (the view then says why in place of the page).
bool waitForWarmUpView(const TForm2 &form);

// Clicks chapter `row`'s button (1..11), as the reader does; returns when
// its handler has, that is after the slide.
void openChapter(const TForm2 &form, int row);

// Clicks the header of tab `index` (0 the contents, 1 the content).
void clickTabHeader(const TForm2 &form, int index);

} // namespace ReaderTest
