#pragma once

class QTabWidget;

// Ctrl+Tab / Ctrl+PgDown go to the next tab and Ctrl+Shift+Tab / Ctrl+PgUp
// to the one before, round the ends, at once, as a click on its header
// does. They work wherever the keyboard is in the window: a web page would
// otherwise keep these keys for itself.
namespace TabSwitchKeys {

void install(QTabWidget *tabs);

} // namespace TabSwitchKeys
