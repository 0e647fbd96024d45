#pragma once

#include <QObject>

class QWidget;

// The page's tooltips (its title attributes), which the engine hands to the
// view as the view's own tooltip. A page may give one of any length, with
// markup in it; Qt would draw it all, across the whole screen. Shown here
// by Qt's tooltip all the same, but as text, cut to maxCharacters, wrapped
// to the reader's window and kept inside it.
class PageToolTip : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxCharacters = 300;

    explicit PageToolTip(QWidget *view);

    // The text as shown: at most maxCharacters of it, with an ellipsis
    // where it was cut.
    static QString shortened(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepInWindow(const QPoint &cursor);

    QWidget *m_view;
};
