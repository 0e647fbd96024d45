#include "webengine/LoadProgressBar.h"

#include <QPainter>
#include <QWebEnginePage>

LoadProgressBar::LoadProgressBar(QWebEnginePage *page, QWidget *view)
    : ViewOverlay(Edge::Top, view)
    , m_showDelay(new QTimer(this))
{
    setObjectName(QStringLiteral("LoadProgressBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Загрузка главы"));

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
    m_progress = 0;
    update();
    // A load that replaces one already on show keeps the bar up.
    if (!isVisible())
        m_showDelay->start();
}

void LoadProgressBar::onLoadProgress(int percent)
{
    m_progress = qBound(0, percent, 100);
    update();
}

void LoadProgressBar::onLoadFinished()
{
    m_showDelay->stop();
    hide();
}

void LoadProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor track = palette().color(QPalette::Highlight);
    track.setAlphaF(0.25f);
    painter.fillRect(rect(), track);
    // Something shows from the start, before the engine reports progress.
    const int shown = qMax(m_progress, 5);
    painter.fillRect(QRect(0, 0, width() * shown / 100, height()),
                     palette().color(QPalette::Highlight));
}
