#include "webengine/view/LoadProgressBar.h"

#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWebEnginePage>

namespace {

// A progress bar drawn as a thin line in the palette's highlight colour.
class ThinProgressBar : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor track = palette().color(QPalette::Highlight);
        track.setAlphaF(0.25f);
        painter.fillRect(rect(), track);
        // Something shows from the start, before the engine reports progress.
        const int shown = qMax(value(), 5);
        painter.fillRect(QRect(0, 0, width() * shown / 100, height()),
                         palette().color(QPalette::Highlight));
    }
};

} // namespace

LoadProgressBar::LoadProgressBar(QWebEnginePage *page, QWidget *view)
    : ViewOverlay(Edge::Top, view)
    , m_showDelay(new QTimer(this))
    , m_bar(new ThinProgressBar(this))
{
    setObjectName(QStringLiteral("LoadProgressBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Загрузка главы"));
    m_bar->setObjectName(QStringLiteral("LoadProgress"));
    m_bar->setAccessibleName(tr("Загрузка главы"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar->setMinimumSize(0, 0);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_bar);

    m_showDelay->setObjectName(QStringLiteral("LoadProgressBarShowDelay"));
    m_showDelay->setSingleShot(true);
    m_showDelay->setInterval(showDelayMs);
    connect(m_showDelay, &QTimer::timeout, this, &QWidget::show);

    connect(page, &QWebEnginePage::loadStarted, this, &LoadProgressBar::onLoadStarted);
    connect(page, &QWebEnginePage::loadProgress, this, &LoadProgressBar::onLoadProgress);
    connect(page, &QWebEnginePage::loadFinished, this, &LoadProgressBar::onLoadFinished);
}

void LoadProgressBar::onLoadStarted()
{
    m_bar->setValue(0);
    // A load that replaces one already on show keeps the bar up.
    if (!isVisible())
        m_showDelay->start();
}

void LoadProgressBar::onLoadProgress(int percent)
{
    // The bar tells a screen reader of each new value itself.
    m_bar->setValue(qBound(0, percent, 100));
}

void LoadProgressBar::onLoadFinished()
{
    m_showDelay->stop();
    hide();
}
