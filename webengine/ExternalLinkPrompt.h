#pragma once

class QUrl;
class QWidget;

// Asks the reader, in a dialog that shows the address, whether to hand a link
// that is not a web page (mailto:, a custom scheme) to another program, and
// hands it over only on yes. The dialog does not block: it is window-modal
// and answered later, so nothing waits inside the engine's callbacks. While
// one is open, further offers are dropped.
namespace ExternalLinkPrompt {

inline constexpr char dialogName[] = "externalLinkPrompt";
inline constexpr char openButtonName[] = "openElsewhere";
inline constexpr char keepButtonName[] = "stayHere";

void offer(QWidget *parent, const QUrl &url);

} // namespace ExternalLinkPrompt
