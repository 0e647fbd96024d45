#include "webengine/rules/RequestPolicy.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <optional>

namespace RequestPolicy {

namespace {

using Ipv6Bytes = std::array<quint8, 16>;

bool isAsciiHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One part of an IPv4 address as URLs allow it: decimal, octal with a
// leading 0, or hexadecimal with 0x.
std::optional<quint64> ipv4Part(const QString &part)
{
    if (part.isEmpty())
        return std::nullopt;
    int base = 10;
    QString digits = part;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
        if (digits.isEmpty())
            return 0;
    } else if (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) {
        base = 8;
        digits = digits.mid(1);
    }
    if (digits.size() > 16)
        return std::nullopt;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const bool digit = base == 16 ? isAsciiHexDigit(u) : u >= u'0' && u < u'0' + base;
        if (!digit)
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, base);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

// An IPv4 address in any of the forms a URL's host may take ("127.0.0.1",
// "127.1", "2130706433", "0x7f.1"), as browsers read them.
std::optional<quint32> ipv4Address(const QString &host)
{
    QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() > 1 && parts.constLast().isEmpty())
        parts.removeLast();
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    quint64 address = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<quint64> value = ipv4Part(parts.at(i));
        if (!value)
            return std::nullopt;
        const bool last = i == parts.size() - 1;
        const int lastBits = 8 * int(5 - parts.size());
        if ((!last && *value > 255) || (last && *value >= (quint64(1) << lastBits)))
            return std::nullopt;
        address = last ? (address << lastBits) | *value : (address << 8) | *value;
    }
    return quint32(address);
}

bool isHexDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!isAsciiHexDigit(c.unicode()))
            return false;
    }
    return true;
}

// An IPv6 address ("::1", "fe80::1%eth0", "::ffff:127.0.0.1").
std::optional<Ipv6Bytes> ipv6Address(QString host)
{
    const qsizetype zone = host.indexOf(QLatin1Char('%'));
    if (zone >= 0)
        host.truncate(zone);
    if (!host.contains(QLatin1Char(':')))
        return std::nullopt;
    std::array<quint16, 8> groups{};
    const qsizetype gap = host.indexOf(QLatin1String("::"));
    if (gap >= 0 && host.indexOf(QLatin1String("::"), gap + 1) >= 0)
        return std::nullopt;
    const auto parseSide = [](const QString &side,
                              bool allowIpv4) -> std::optional<QList<quint16>> {
        QList<quint16> values;
        if (side.isEmpty())
            return values;
        const QStringList fields = side.split(QLatin1Char(':'));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QString &field = fields.at(i);
            if (allowIpv4 && i == fields.size() - 1 && field.contains(QLatin1Char('.'))) {
                const QStringList octets = field.split(QLatin1Char('.'));
                if (octets.size() != 4)
                    return std::nullopt;
                quint32 v4 = 0;
                for (const QString &octet : octets) {
                    bool ok = false;
                    const uint value = octet.toUInt(&ok, 10);
                    if (!ok || value > 255 || octet.isEmpty() || octet.size() > 3
                        || !octet.at(0).isDigit())
                        return std::nullopt;
                    v4 = (v4 << 8) | value;
                }
                values.append(quint16(v4 >> 16));
                values.append(quint16(v4 & 0xffff));
                continue;
            }
            if (field.isEmpty() || field.size() > 4 || !isHexDigits(field))
                return std::nullopt;
            const uint value = field.toUInt(nullptr, 16);
            values.append(quint16(value));
        }
        return values;
    };
    const QString head = gap >= 0 ? host.left(gap) : host;
    const QString tail = gap >= 0 ? host.mid(gap + 2) : QString();
    const std::optional<QList<quint16>> front = parseSide(head, gap < 0);
    const std::optional<QList<quint16>> back = parseSide(tail, true);
    if (!front || !back)
        return std::nullopt;
    const qsizetype count = front->size() + back->size();
    if ((gap < 0 && count != 8) || (gap >= 0 && count > 7))
        return std::nullopt;
    for (qsizetype i = 0; i < front->size(); ++i)
        groups[size_t(i)] = front->at(i);
    for (qsizetype i = 0; i < back->size(); ++i)
        groups[size_t(8 - back->size() + i)] = back->at(i);
    Ipv6Bytes bytes{};
    for (size_t i = 0; i < 8; ++i) {
        bytes[2 * i] = quint8(groups[i] >> 8);
        bytes[2 * i + 1] = quint8(groups[i] & 0xff);
    }
    return bytes;
}

HostKind ipv4Kind(quint32 address)
{
    const auto in = [address](quint32 network, int bits) {
        const quint32 mask = bits == 0 ? 0 : ~quint32(0) << (32 - bits);
        return (address & mask) == network;
    };
    if (in(0x00000000, 8))
        return HostKind::Unspecified;
    if (in(0x7f000000, 8))
        return HostKind::Loopback;
    if (in(0xa9fe0000, 16))
        return HostKind::LinkLocal;
    // 100.64/10 is the shared space of carrier-grade NAT: the provider's
    // network, not the public one.
    if (in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16) || in(0x64400000, 10))
        return HostKind::Private;
    return HostKind::Public;
}

HostKind ipv6Kind(const Ipv6Bytes &bytes)
{
    bool zeroUpTo15 = true;
    for (size_t i = 0; i < 15; ++i)
        zeroUpTo15 = zeroUpTo15 && bytes[i] == 0;
    if (zeroUpTo15 && bytes[15] == 0)
        return HostKind::Unspecified;
    if (zeroUpTo15 && bytes[15] == 1)
        return HostKind::Loopback;
    // An IPv4 address mapped into IPv6 (::ffff:a.b.c.d) is that address.
    bool mapped = bytes[10] == 0xff && bytes[11] == 0xff;
    for (size_t i = 0; i < 10; ++i)
        mapped = mapped && bytes[i] == 0;
    if (mapped) {
        return ipv4Kind(quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16
                        | quint32(bytes[14]) << 8 | quint32(bytes[15]));
    }
    if ((bytes[0] & 0xfe) == 0xfc)
        return HostKind::Private;
    if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80)
        return HostKind::LinkLocal;
    if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0xc0)
        return HostKind::Private;
    return HostKind::Public;
}

// Host names compare without case and without a final dot.
QString normalHost(const QString &host)
{
    QString normal = host.toLower();
    if (normal.endsWith(QLatin1Char('.')))
        normal.chop(1);
    if (normal.startsWith(QLatin1Char('[')) && normal.endsWith(QLatin1Char(']')))
        normal = normal.mid(1, normal.size() - 2);
    return normal;
}

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme();
    int defaultPort = -1;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        defaultPort = 80;
    else if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        defaultPort = 443;
    else if (scheme == QLatin1String("ftp"))
        defaultPort = 21;
    return url.port(defaultPort);
}

// The same host as a name or as an address, whichever way it is written.
bool sameHost(const QString &one, const QString &other)
{
    if (one == other)
        return true;
    const std::optional<quint32> oneV4 = ipv4Address(one);
    if (oneV4)
        return *oneV4 == ipv4Address(other);
    const std::optional<Ipv6Bytes> oneV6 = ipv6Address(one);
    return oneV6 && oneV6 == ipv6Address(other);
}

} // namespace

HostKind hostKind(const QString &host)
{
    const QString normal = normalHost(host);
    if (normal == QLatin1String("localhost") || normal.endsWith(QLatin1String(".localhost")))
        return HostKind::Loopback;
    if (const std::optional<quint32> v4 = ipv4Address(normal))
        return ipv4Kind(*v4);
    if (const std::optional<Ipv6Bytes> v6 = ipv6Address(normal))
        return ipv6Kind(*v6);
    return HostKind::Public;
}

Decision decide(const QUrl &url, RequestKind kind, const QUrl &bookSite)
{
    // Addresses with no host (data:, blob:, about:) reach nothing outside
    // the engine.
    const QString host = normalHost(url.host(QUrl::FullyEncoded));
    if (host.isEmpty() && kind != RequestKind::WebSocket)
        return Decision::Allow;
    const QString siteHost = normalHost(bookSite.host(QUrl::FullyEncoded));
    const bool siteHostMatches = !siteHost.isEmpty() && sameHost(host, siteHost);
    if (kind == RequestKind::WebSocket && !siteHostMatches)
        return Decision::Refuse;
    if (hostKind(host) == HostKind::Public)
        return Decision::Allow;
    return siteHostMatches && portOf(url) == portOf(bookSite) ? Decision::Allow : Decision::Refuse;
}

} // namespace RequestPolicy
