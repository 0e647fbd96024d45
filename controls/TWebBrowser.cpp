#include "controls/TWebBrowser.h"

#include "enginemodule/EngineModule.h"
#include "enginemodule/WarmUpSchedule.h"
#include "enginemodule/WebView.h"
#include "enginemodule/WebViewBackend.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

TWebBrowser::TWebBrowser(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The warm-up is of use until the page view exists: a chapter asked for
    // early makes it at once.
    const auto wanted = [this] { return !m_view; };
    const auto makeView = [this] { return !m_view && ensureView(); };
    new WarmUpSchedule(
        this, wanted,
        {[this] { return startEngine(); }, makeView, [this] { return startRenderProcess(); }});
}

TWebBrowser::~TWebBrowser() = default;

bool TWebBrowser::startEngine()
{
    if (m_view)
        return false;
    WebViewBackend *backend = loadBackend();
    if (!backend)
        return false;
    backend->startEngine();
    return true;
}

bool TWebBrowser::startRenderProcess()
{
    // Unless a chapter was asked for meanwhile, which the empty page would
    // replace (the page's own address is still empty until the chapter's
    // load commits).
    if (m_view && m_url.isEmpty())
        m_view->warmUp(m_warmUpSite);
    return false;
}

void TWebBrowser::setURL(const QString &url)
{
    m_url = url;
    if (ensureView())
        m_view->openPage(QUrl(url));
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
