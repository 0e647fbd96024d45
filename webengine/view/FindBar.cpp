#include "webengine/view/FindBar.h"

#include "webengine/view/ViewShortcut.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace {

QToolButton *makeButton(QStyle::StandardPixmap icon, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon, nullptr, parent));
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

} // namespace

FindBar::FindBar(QWebEnginePage *page, QWidget *view)
    : ViewOverlay(Edge::Bottom, view)
    , m_page(page)
    , m_view(view)
    , m_text(new QLineEdit(this))
    , m_matches(new QLabel(this))
    , m_previous(makeButton(QStyle::SP_ArrowUp, tr("Предыдущее совпадение (Shift+F3)"), this))
    , m_next(makeButton(QStyle::SP_ArrowDown, tr("Следующее совпадение (F3)"), this))
    , m_close(makeButton(QStyle::SP_TitleBarCloseButton, tr("Закрыть поиск (Esc)"), this))
{
    setObjectName(QStringLiteral("FindBar"));
    setAccessibleName(tr("Поиск в тексте главы"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setPlaceholderText(tr("Найти"));
    m_text->setAccessibleName(tr("Найти"));
    m_text->setClearButtonEnabled(true);
    // Qt's clear button has no name of its own for a screen reader.
    for (QToolButton *clear : m_text->findChildren<QToolButton *>())
        clear->setAccessibleName(tr("Очистить поле поиска"));
    // The count is read out as what it says ("Совпадение 2 из 3"): its
    // accessible name is its text, and it changes with it.
    m_matches->setObjectName(QStringLiteral("FindMatches"));
    m_previous->setObjectName(QStringLiteral("FindPrevious"));
    m_next->setObjectName(QStringLiteral("FindNext"));
    m_close->setObjectName(QStringLiteral("FindClose"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    row->addWidget(m_text, 1);
    row->addWidget(m_matches);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_close);

    connect(m_text, &QLineEdit::textEdited, this,
            [this](const QString &text) { find(text, false); });
    connect(m_text, &QLineEdit::returnPressed, this, &FindBar::findNext);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);

    ViewShortcut::bind(view, {QKeySequence(Qt::CTRL | Qt::Key_F)}, this, &FindBar::open);
    ViewShortcut::bind(view, {QKeySequence(Qt::Key_F3)}, this, &FindBar::findNext);
    ViewShortcut::bind(view, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, this, &FindBar::findPrevious);
    // Esc closes the bar wherever the keyboard is in the window, the page
    // included; the shortcut is live only while the bar shows.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::close);

    connect(m_page, &QWebEnginePage::findTextFinished, this, &FindBar::showResult);
    connect(m_page, &QWebEnginePage::loadFinished, this, &FindBar::onLoadFinished);
}

void FindBar::open()
{
    // Tab goes from the page into the bar. The engine puts its page widget
    // into the view, and so into the focus chain, after the bar was made.
    // The view itself takes no focus; its page widget does.
    QWidget::setTabOrder(m_view->focusProxy() ? m_view->focusProxy() : m_view, m_text);
    QWidget::setTabOrder(m_text, m_previous);
    QWidget::setTabOrder(m_previous, m_next);
    QWidget::setTabOrder(m_next, m_close);
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FindBar::close()
{
    if (isHidden())
        return;
    // An empty search ends finding and keeps the last match selected.
    m_page->findText(QString());
    showMatches(QString());
    const bool hadKeyboard = isAncestorOf(focusWidget()) || m_text->hasFocus();
    hide();
    if (hadKeyboard)
        m_view->setFocus(Qt::OtherFocusReason);
}

void FindBar::findNext()
{
    step(false);
}

void FindBar::findPrevious()
{
    step(true);
}

void FindBar::step(bool backward)
{
    // F3 with nothing to look for opens the bar to type it in.
    if (isHidden() || m_text->text().isEmpty())
        open();
    if (!m_text->text().isEmpty())
        find(m_text->text(), backward);
}

void FindBar::find(const QString &text, bool backward)
{
    if (text.isEmpty()) {
        m_page->findText(QString());
        showMatches(QString());
        return;
    }
    m_page->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::showResult(const QWebEngineFindTextResult &result)
{
    if (isHidden() || m_text->text().isEmpty()) {
        showMatches(QString());
        return;
    }
    if (result.numberOfMatches() == 0)
        showMatches(tr("Не найдено"));
    else
        showMatches(
            tr("Совпадение %1 из %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
}

void FindBar::showMatches(const QString &text)
{
    if (m_matches->text() == text)
        return;
    m_matches->setText(text);
    // The keyboard stays in the field while the count changes: the field
    // describes itself by the count, and both tell a screen reader of the
    // change, so the listener hears it without leaving the field.
    m_text->setAccessibleDescription(text);
    QAccessibleEvent nameChanged(m_matches, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
}

void FindBar::onLoadFinished(bool ok)
{
    // A new page has new matches: search it again if the bar is open.
    showMatches(QString());
    if (ok && isVisible() && !m_text->text().isEmpty())
        find(m_text->text(), false);
}
