#pragma once

class QUrl;

// What of a mailto: link is handed to the reader's mail program: the
// addresses and the to, cc, bcc, subject and body headers. Every other
// header is dropped: some mail programs attach local files named by one
// (attach=, attachment=) or act on others, and a reader cannot be expected
// to spot such a header in the address the prompt shows.
namespace MailtoLink {

// The link as it is handed over: its addresses as they are, the headers
// kept in their order with their values as they are (header names are
// matched without case and after decoding, and written in lower case), no
// fragment. An address that is not a mailto: link comes back unchanged.
QUrl handedOver(const QUrl &link);

} // namespace MailtoLink
