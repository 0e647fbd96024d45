#include "webengine/rules/MailtoLink.h"

#include <QByteArrayList>
#include <QUrl>

namespace MailtoLink {

namespace {

bool isKept(const QByteArray &name)
{
    for (const char *kept : {"to", "cc", "bcc", "subject", "body"}) {
        if (name == kept)
            return true;
    }
    return false;
}

} // namespace

QUrl handedOver(const QUrl &link)
{
    if (link.scheme() != QLatin1String("mailto"))
        return link;
    QByteArrayList headers;
    const QByteArray query = link.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray &field : query.split('&')) {
        const qsizetype equals = field.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray name = QByteArray::fromPercentEncoding(field.left(equals)).toLower();
        if (isKept(name))
            headers.append(name + field.mid(equals));
    }
    QUrl handed = link;
    handed.setFragment(QString());
    if (headers.isEmpty())
        handed.setQuery(QString());
    else
        handed.setQuery(QString::fromLatin1(headers.join('&')));
    return handed;
}

} // namespace MailtoLink
