#pragma once

#include <QString>

class QByteArray;
class QUrl;
class QWidget;

// Asks the reader, in a dialog that shows the address, whether to hand a link
// that is not a web page (mailto:, a custom scheme) to another program, and
// hands it over only on yes; says so when no program took it. The dialog
// does not block: it is answered later, so nothing waits inside the engine's
// callbacks, and the reader's window stays free to be closed, which closes
// the dialog with it. While one is open, further offers are dropped.
// Addresses longer than maximumAddressLength are refused with a message
// instead: no program is handed one of those. A mailto: link is shown and
// handed over with only the headers MailtoLink keeps.
namespace ExternalLinkPrompt {

inline constexpr char dialogName[] = "externalLinkPrompt";
inline constexpr char addressName[] = "externalLinkAddress";
inline constexpr char openButtonName[] = "openElsewhere";
inline constexpr char keepButtonName[] = "stayHere";
inline constexpr char refusedName[] = "externalLinkRefused";
inline constexpr char notOpenedName[] = "externalLinkNotOpened";

// A mail message with a long body fits; a page's attempt to choke the
// window or the other program does not.
inline constexpr int maximumAddressLength = 16 * 1024;

void offer(QWidget *parent, const QUrl &link);

// The address as it will be handed over (its encoded form), made readable:
// escapes of letters, digits, spaces and whole UTF-8 characters are
// decoded, escapes of punctuation are kept (decoding them could change what
// the address says), and characters that do not show (controls, bidi
// overrides, zero-width and other format characters, unusual spaces) stay
// as escapes, so nothing is hidden or reordered.
QString readableAddress(const QByteArray &encoded);

} // namespace ExternalLinkPrompt
