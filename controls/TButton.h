#pragma once

#include <QPushButton>

// A push button whose caption can wrap onto several lines inside it.
// QPushButton draws its text on one line only; this keeps the style's bevel,
// hover, press and focus look and draws the caption itself, centred, wrapped
// at word boundaries when WordWrap is on. The caption stays the button's
// text(), so accessibility and mnemonics see it unchanged.
// Enter and keypad Enter on the focused button click it, as Space does;
// with a modifier held they do nothing.
class TButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE setWordWrap)

public:
    explicit TButton(QWidget *parent = nullptr);

    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_wordWrap = false;
};
