#include "webengine/view/DocumentFocus.h"

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace DocumentFocus {

namespace {

QAccessibleInterface *documentOf(QWidget *view)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
    return accessible && accessible->childCount() > 0 ? accessible->child(0) : nullptr;
}

} // namespace

bool documentBears(QWidget *view, const QString &title)
{
    QAccessibleInterface *document = documentOf(view);
    return document && document->text(QAccessible::Name) == title;
}

bool tell(QWidget *view)
{
    QAccessibleInterface *document = documentOf(view);
    if (!document)
        return false;
    QAccessibleEvent focus(document, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    return true;
}

} // namespace DocumentFocus
