#include "controls/TTabControl.h"

#include "controls/TabBarAccessible.h"
#include "controls/TabSwitchKeys.h"

#include <QEvent>
#include <QEventLoop>
#include <QStackedWidget>
#include <QTabBar>
#include <QVariantAnimation>

namespace {

// Tab headers exactly HeaderHeight high, each as wide as its caption needs.
class FixedHeightTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize hint = QTabBar::tabSizeHint(index);
        hint.setHeight(TTabControl::HeaderHeight);
        return hint;
    }
};

} // namespace

TTabControl::TTabControl(QWidget *parent)
    : QTabWidget(parent)
{
    // Qt asks the factories installed last first, so this one is asked
    // before Qt's own; one install serves every tab control.
    static const bool describedForScreenReaders = [] {
        TabBarAccessible::install();
        return true;
    }();
    Q_UNUSED(describedForScreenReaders);
    setTabBar(new FixedHeightTabBar(this));
    setTabPosition(QTabWidget::North);
    // Document mode drops the frame around the pages, so a page gets the
    // whole width and everything below the headers.
    setDocumentMode(true);
    setUsesScrollButtons(true);
    TabSwitchKeys::install(this);

    m_pages = findChild<QStackedWidget *>();
    Q_ASSERT(m_pages);
    m_pages->installEventFilter(this);

    m_slide = new QVariantAnimation(this);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setDuration(SlideDurationMs);
    m_slide->setEasingCurve(QEasingCurve::Linear);
    connect(m_slide, &QVariantAnimation::valueChanged, this, &TTabControl::placeSlidingPages);
    connect(m_slide, &QVariantAnimation::finished, this, &TTabControl::endSlide);
    connect(this, &QTabWidget::currentChanged, this, &TTabControl::onCurrentChanged);
}

TTabControl::~TTabControl()
{
    // A Next() waiting for its slide must not wait on a control that is gone.
    if (isSliding()) {
        m_slide->stop();
        Q_EMIT slideFinished();
    }
}

bool TTabControl::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

int TTabControl::nextVisibleIndex() const
{
    for (int index = currentIndex() + 1; index < count(); ++index) {
        if (isTabVisible(index))
            return index;
    }
    return -1;
}

bool TTabControl::Next(TTabTransition transition, TTabTransitionDirection direction)
{
    if (isSliding())
        return false;
    const int next = nextVisibleIndex();
    if (next < 0)
        return false;

    QWidget *outgoing = currentWidget();
    m_switchingForSlide = true;
    setCurrentIndex(next);
    m_switchingForSlide = false;
    if (transition == TTabTransition::None || !outgoing || !isVisible())
        return true;

    m_outgoing = outgoing;
    m_incoming = currentWidget();
    m_direction = direction;
    m_outgoing->show();
    m_slide->start();
    placeSlidingPages();

    // The one place the program waits: the slide runs on the event loop, and
    // the loop ends when the slide does, when this control is destroyed, or
    // when the application quits (which ends every event loop).
    QEventLoop wait;
    connect(this, &TTabControl::slideFinished, &wait, &QEventLoop::quit);
    if (isSliding())
        wait.exec();
    // Nothing of this control is touched after the wait: it may be gone.
    return true;
}

void TTabControl::placeSlidingPages()
{
    if (!isSliding() || !m_outgoing || !m_incoming)
        return;
    const QRect area = m_pages->rect();
    const int width = area.width();
    const int travelled = qRound(m_slide->currentValue().toReal() * width);
    const int sign = m_direction == TTabTransitionDirection::Normal ? -1 : 1;
    m_outgoing->setGeometry(area.translated(sign * travelled, 0));
    m_incoming->setGeometry(area.translated(sign * (travelled - width), 0));
}

void TTabControl::endSlide()
{
    m_slide->stop();
    const QRect area = m_pages->rect();
    for (int index = 0; index < m_pages->count(); ++index) {
        QWidget *page = m_pages->widget(index);
        page->setGeometry(area);
        page->setVisible(page == m_pages->currentWidget());
    }
    m_outgoing.clear();
    m_incoming.clear();
    Q_EMIT slideFinished();
}

void TTabControl::onCurrentChanged(int index)
{
    TabBarAccessible::tellSelectionChanged(tabBar(), m_lastIndex, index);
    m_lastIndex = index;
    // A header click (or any other change of tab) during a slide ends the
    // slide at once, so the page chosen shows in its place.
    if (!m_switchingForSlide && isSliding())
        endSlide();
}

bool TTabControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pages && event->type() == QEvent::Resize && isSliding())
        placeSlidingPages();
    return QTabWidget::eventFilter(watched, event);
}
