#include "controls/TWebBrowser.h"

#include "controls/EngineModule.h"
#include "controls/WebViewBackend.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// From the window's first paint to the engine's warm-up.
constexpr int warmUpDelayMs = 100;

} // namespace

TWebBrowser::TWebBrowser(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The control is built before it is put in its window (a form is set
    // up first); the window is looked for once the event loop runs.
    QTimer::singleShot(0, this, &TWebBrowser::watchWindow);
}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::watchWindow()
{
    if (m_view)
        return;
    QWidget *top = window();
    if (top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed()) {
        // Already on screen before the loop ran.
        QTimer::singleShot(warmUpDelayMs, this, &TWebBrowser::warmUp);
        return;
    }
    m_watchedWindow = top;
    m_watchedWindow->installEventFilter(this);
}

bool TWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // The window's first paint: the reader sees the window now. The engine
    // starts a moment later, once the window manager's own round of exposes
    // and repaints is over, well before anyone can have picked a chapter.
    if (watched == m_watchedWindow && event->type() == QEvent::Paint) {
        m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = nullptr;
        QTimer::singleShot(warmUpDelayMs, this, &TWebBrowser::warmUp);
    }
    return QWidget::eventFilter(watched, event);
}

void TWebBrowser::warmUp()
{
    if (m_view)
        return;
    // Starting the engine holds the event loop for a while: first make sure
    // the window's picture has reached the screen (Qt hands it to the window
    // system and waits until the window system has dealt with it).
    QGuiApplication::sync();
    // What can be done off the event loop is; the rest only on this thread,
    // one part at each turn of the event loop (the engine, about 85 ms here;
    // the view; the empty page), so that the window answers in between.
    EngineModule::prepareInBackground(this, [this] { startEngine(); });
}

void TWebBrowser::startEngine()
{
    if (m_view)
        return;
    WebViewBackend *backend = loadBackend();
    if (!backend)
        return;
    backend->startEngine();
    QTimer::singleShot(0, this, [this] {
        if (!m_view && ensureView())
            QTimer::singleShot(0, this, &TWebBrowser::startRenderProcess);
    });
}

void TWebBrowser::startRenderProcess()
{
    // Unless a chapter was asked for meanwhile, which the empty page would
    // replace (the page's own address is still empty until the chapter's
    // load commits).
    if (m_view && m_url.isEmpty())
        m_view->warmUp(m_warmUpSite);
}

void TWebBrowser::setURL(const QString &url)
{
    m_url = url;
    if (ensureView())
        m_view->load(QUrl(url));
}

QWidget *TWebBrowser::viewWidget() const
{
    return m_view ? m_view->widget() : nullptr;
}

bool TWebBrowser::ensureView()
{
    if (m_view)
        return true;
    WebViewBackend *backend = loadBackend();
    if (!backend)
        return false;
    m_view = backend->createView(this);
    if (!m_view) {
        showProblem(tr("Модуль веб-просмотра не смог создать страницу."));
        return false;
    }
    delete m_problem;
    m_problem = nullptr;
    layout()->addWidget(m_view->widget());
    return true;
}

WebViewBackend *TWebBrowser::loadBackend()
{
    QString reason;
    WebViewBackend *backend = EngineModule::backend(&reason);
    if (!backend)
        showProblem(tr("Не удалось загрузить модуль веб-просмотра:\n%1").arg(reason));
    return backend;
}

void TWebBrowser::showProblem(const QString &text)
{
    if (!m_problem) {
        m_problem = new QLabel(this);
        m_problem->setAlignment(Qt::AlignCenter);
        m_problem->setWordWrap(true);
        m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout()->addWidget(m_problem);
    }
    m_problem->setText(text);
}
