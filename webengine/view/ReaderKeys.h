#pragma once

class FindBar;
class QWebEngineView;

// The reading keys of the web view: zoom (Ctrl+= / Ctrl++, Ctrl+-, Ctrl+0
// and Ctrl+wheel, in the browsers' steps), find (Ctrl+F, F3, Shift+F3), and
// Alt+Left / Alt+Right through the pages reached by links. The engine
// already takes the mouse's back and forward buttons itself.
//
// The keys work wherever the keyboard is in the window, the page included
// (the engine would keep them for itself), but only while the view shows,
// that is while its tab is current. Zoom lasts for this run only.
namespace ReaderKeys {

void install(QWebEngineView *view, FindBar *findBar);

} // namespace ReaderKeys
