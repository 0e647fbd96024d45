#pragma once

class QWebEngineView;

// The reading keys of the web view: zoom (Ctrl+= / Ctrl++, Ctrl+-, Ctrl+0
// and Ctrl+wheel, in the browsers' steps), and Alt+Left / Alt+Right through
// the pages reached by links. The engine already takes the mouse's back and
// forward buttons itself.
//
// The keys work as ViewShortcut says: wherever the keyboard is in the
// window, while the view shows. Zoom lasts for this run only.
namespace ReaderKeys {

void install(QWebEngineView *view);

} // namespace ReaderKeys
