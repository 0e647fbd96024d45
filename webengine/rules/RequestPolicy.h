#pragma once

class QString;
class QUrl;

// Which requests a chapter page may make, judged by the address in the
// request. A page off the network must not reach services on the reader's
// own machine or network: a request of any kind (a navigation, a frame, a
// form, a script, an image, a WebSocket) to a loopback, private, link-local
// or unspecified address, or to localhost and its subdomains, is refused.
// The one exception is the book site itself, when it is at such an address
// (the sample book, the tests): its host and port stay reachable.
// WebSockets go to the book site's host only.
//
// The rule sees the address as the request names it, not the address a
// name resolves to: a public name that resolves to a private address is not
// caught here.
namespace RequestPolicy {

enum class HostKind {
    Public,
    Loopback,    // 127.0.0.0/8, ::1, localhost, *.localhost
    Private,     // 10/8, 172.16/12, 192.168/16, 100.64/10, fc00::/7, fec0::/10
    LinkLocal,   // 169.254/16, fe80::/10
    Unspecified, // 0.0.0.0/8, ::
};

enum class RequestKind {
    WebSocket,
    Other,
};

enum class Decision {
    Allow,
    Refuse,
};

// What kind of host this is: a name, or an IPv4 or IPv6 address in any form
// a URL may write it (IPv6 without its brackets).
HostKind hostKind(const QString &host);

// bookSite: an address on the book site (its root or one of its pages);
// empty when no page of it has been opened yet.
Decision decide(const QUrl &url, RequestKind kind, const QUrl &bookSite);

} // namespace RequestPolicy
