#pragma once

class QTabBar;

// What a screen reader is told of a tab control's header row: each header
// as a page tab with its caption that can be pressed, the current one
// reported as selected (Qt's own description of a tab bar says which tab is
// current only through the focus), and the header row's scroll buttons.
namespace TabBarAccessible {

// Describes the header rows of this program's tab controls from now on.
void install();

// Tells a screen reader that the current header is now `current`, no longer
// `previous` (either may be -1).
void tellSelectionChanged(QTabBar *tabBar, int previous, int current);

} // namespace TabBarAccessible
