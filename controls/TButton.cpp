#include "controls/TButton.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

TButton::TButton(QWidget *parent)
    : QPushButton(parent)
{
}

void TButton::setWordWrap(bool wrap)
{
    if (m_wordWrap == wrap)
        return;
    m_wordWrap = wrap;
    updateGeometry();
    update();
}

QSize TButton::sizeHint() const
{
    if (!m_wordWrap)
        return QPushButton::sizeHint();
    // A wrapping caption asks for no more width than its longest word, so
    // the window can be narrowed; the height is the one-line button's.
    QSize hint = QPushButton::sizeHint();
    hint.setWidth(minimumSizeHint().width());
    return hint;
}

QSize TButton::minimumSizeHint() const
{
    if (!m_wordWrap)
        return QPushButton::minimumSizeHint();
    QStyleOptionButton option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    int longestWord = 0;
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words)
        longestWord = qMax(longestWord, metrics.horizontalAdvance(word));
    const QSize contents(longestWord, metrics.height());
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

void TButton::paintEvent(QPaintEvent *event)
{
    if (!m_wordWrap) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Let the style draw everything but the caption: bevel, hover, press, focus.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    QRect textRect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (option.state & (QStyle::State_On | QStyle::State_Sunken)) {
        textRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                         option.palette, isEnabled(), caption, QPalette::ButtonText);
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Keypad Enter carries the keypad modifier; that one is no modifier key.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && !event->isAutoRepeat()) {
            event->accept();
            click();
            return;
        }
    }
    QPushButton::keyPressEvent(event);
}

void TButton::hideEvent(QHideEvent *event)
{
    QPushButton::hideEvent(event);
    // A button taken off its page must not be where the keyboard goes back
    // to when the page shows again: forget it as the page's last focus.
    // (While it still has the focus, Qt moves the focus on by itself.)
    if (isHidden() && !hasFocus())
        clearFocus();
}
