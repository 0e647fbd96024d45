#include "controls/TWebBrowser.h"

#include "VarnelikConfig.h"
#include "controls/WebViewBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

// Qt's setter for that context; exported by Qt GUI, not in its public headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

QString &moduleDirectoryOverride()
{
    static QString directory;
    return directory;
}

const QString moduleBaseName = QStringLiteral("varnelik-webengine");

// From the window's first paint to the engine's warm-up.
constexpr int warmUpDelayMs = 100;

// The engine starts from the application's shared OpenGL context, even
// though it draws in software here. Qt makes that context at start-up when
// AA_ShareOpenGLContexts is set, which delays the window's first paint; the
// program does not set it, and the context is made here instead, before
// the engine is loaded, once the window is on screen.
void makeSharedOpenGLContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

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
    if (m_view)
        return;
    if (ensureView())
        m_view->warmUp();
}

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
        makeSharedOpenGLContext();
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
