#include "controls/TWebBrowser.h"

#include "VarnelikConfig.h"
#include "controls/WebViewBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPluginLoader>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString &moduleDirectoryOverride()
{
    static QString directory;
    return directory;
}

const QString moduleBaseName = QStringLiteral("varnelik-webengine");

} // namespace

TWebBrowser::TWebBrowser(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

TWebBrowser::~TWebBrowser() = default;

QString TWebBrowser::moduleDirectory()
{
    if (!moduleDirectoryOverride().isEmpty())
        return moduleDirectoryOverride();
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral(VARNELIK_MODULE_RELATIVE_DIR));
}

void TWebBrowser::setModuleDirectory(const QString &directory)
{
    moduleDirectoryOverride() = directory;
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
    // The loader is never unloaded: the module's objects live until exit.
    static QPluginLoader *loader = nullptr;
    if (!loader) {
        loader = new QPluginLoader(QDir(moduleDirectory()).filePath(moduleBaseName),
                                   QCoreApplication::instance());
    }
    auto *backend = qobject_cast<WebViewBackend *>(loader->instance());
    if (!backend) {
        showProblem(tr("Не удалось загрузить модуль веб-просмотра:\n%1")
                        .arg(loader->errorString()));
    }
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
