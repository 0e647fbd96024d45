#pragma once

#include "webengine/view/ViewOverlay.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineFindTextResult;
class QWebEnginePage;

// The bar for finding text in the page, over the bottom edge of the view.
// Ctrl+F opens it; typing searches as you go; Enter and F3 go to the next
// match (F3 also opens the bar), Shift+F3 to the one before; Esc closes the
// bar, leaves the last match selected and gives the keyboard back to the
// page. The search ignores letter case. The keys work as the view's other
// keys do (ViewShortcut); Esc only while the bar shows.
class FindBar : public ViewOverlay
{
    Q_OBJECT

public:
    FindBar(QWebEnginePage *page, QWidget *view);

    // Shows the bar with its text selected and the keyboard in it.
    void open();
    void close();
    void findNext();
    void findPrevious();

private:
    void step(bool backward);
    void find(const QString &text, bool backward);
    void showResult(const QWebEngineFindTextResult &result);
    void showMatches(const QString &text);
    void onLoadFinished(bool ok);

    QWebEnginePage *m_page;
    QWidget *m_view;
    QLineEdit *m_text;
    QLabel *m_matches;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;
};
