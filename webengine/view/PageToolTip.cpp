#include "webengine/view/PageToolTip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QWidget>

namespace {

// Between the tooltip and the pointer when it goes above it, as Qt's own
// placement leaves.
constexpr int pointerGap = 4;

} // namespace

PageToolTip::PageToolTip(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
}

QString PageToolTip::shortened(const QString &text)
{
    if (text.size() <= maxCharacters)
        return text;
    qsizetype end = maxCharacters - 1;
    // A character outside the basic plane is not cut in two.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

bool PageToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const QString text = m_view->toolTip();
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // As text: the page's markup is shown as it is written. Rich text lets
    // Qt wrap the lines; the page's own line breaks stay.
    const QString shown = QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
                              .arg(shortened(text).toHtmlEscaped());
    const QPoint cursor = static_cast<QHelpEvent *>(event)->globalPos();
    QToolTip::showText(cursor, shown, m_view);
    keepInWindow(cursor);
    return true;
}

// Qt keeps its tooltip inside the screen; this one stays inside the
// reader's window, as narrow as the window and wrapped to it.
void PageToolTip::keepInWindow(const QPoint &cursor)
{
    const QWidget *window = m_view->window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *tip = qobject_cast<QLabel *>(widget);
        if (!tip || !tip->isVisible() || !tip->inherits("QTipLabel"))
            continue;
        const int width = qMin(tip->width(), area.width());
        const int height = qMin(
            tip->hasHeightForWidth() ? tip->heightForWidth(width) : tip->height(), area.height());
        QRect place(tip->pos(), QSize(width, height));
        if (place.bottom() > area.bottom())
            place.moveBottom(cursor.y() - pointerGap);
        if (place.right() > area.right())
            place.moveRight(area.right());
        if (place.top() < area.top())
            place.moveTop(area.top());
        if (place.left() < area.left())
            place.moveLeft(area.left());
        tip->setGeometry(place);
    }
}
