#pragma once

#include <QPointer>
#include <QTabWidget>

class QStackedWidget;
class QVariantAnimation;

// How Next() changes the page: at once, or by sliding the pages sideways.
enum class TTabTransition { None, Slide };

// Which way a slide goes. Normal: the outgoing page leaves to the left and
// the incoming one enters from the right; Reversed: the other way round.
enum class TTabTransitionDirection { Normal, Reversed };

// A tab widget with its headers on top, 28 units high, pages that fill the
// rest of the control with no frame, and Next(), which moves to the next
// visible tab with an optional slide.
//
// Clicking a header switches at once, also in the middle of a slide: the
// slide then ends on the spot and every page is put back in its place.
// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp do as a header click
// (see TabSwitchKeys).
class TTabControl : public QTabWidget
{
    Q_OBJECT

public:
    static constexpr int HeaderHeight = 28;
    static constexpr int SlideDurationMs = 300;

    explicit TTabControl(QWidget *parent = nullptr);
    ~TTabControl() override;

    // Makes the next visible tab after the current one current. The index
    // changes at once; with a slide, the call returns when the slide has
    // ended, the event loop running meanwhile. Returns false, changing
    // nothing, when a slide is already running or no visible tab follows.
    bool Next(TTabTransition transition, TTabTransitionDirection direction);

    bool isSliding() const;

Q_SIGNALS:
    void slideFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int nextVisibleIndex() const;
    void placeSlidingPages();
    void endSlide();
    void onCurrentChanged(int index);

    QStackedWidget *m_pages = nullptr;
    QVariantAnimation *m_slide = nullptr;
    QPointer<QWidget> m_outgoing;
    QPointer<QWidget> m_incoming;
    TTabTransitionDirection m_direction = TTabTransitionDirection::Normal;
    bool m_switchingForSlide = false;
    // The tab that was current before the last change.
    int m_lastIndex = -1;
};
