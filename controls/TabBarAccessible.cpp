#include "controls/TabBarAccessible.h"

#include "controls/TTabControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

namespace TabBarAccessible {

namespace {

class HeaderAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    HeaderAccessible(QTabBar *tabBar, int index)
        : m_tabBar(tabBar)
        , m_index(index)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    bool isValid() const override { return m_tabBar && m_index < m_tabBar->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_tabBar ? m_tabBar->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_tabBar.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        switch (type) {
        case QAccessible::Name:
            return QString(m_tabBar->tabText(m_index)).remove(QLatin1Char('&'));
        case QAccessible::Description:
            return m_tabBar->tabToolTip(m_index);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }

    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QTabBar *bar = m_tabBar.data();
        if (!bar || m_index >= bar->count()) {
            state.invalid = true;
            return state;
        }
        const bool current = m_index == bar->currentIndex();
        state.selectable = true;
        state.selected = current;
        state.focusable = true;
        state.focused = current && bar->hasFocus();
        state.invisible = !bar->isVisible() || !bar->isTabVisible(m_index);
        state.disabled = !bar->isEnabled() || !bar->isTabEnabled(m_index);
        return state;
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect header = m_tabBar->tabRect(m_index);
        return QRect(m_tabBar->mapToGlobal(header.topLeft()), header.size());
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // As a click on the header: at once.
        if (name == pressAction() && isValid())
            m_tabBar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTabBar> m_tabBar;
    const int m_index;
};

class HeaderRowAccessible : public QAccessibleWidget
{
public:
    explicit HeaderRowAccessible(QTabBar *tabBar)
        : QAccessibleWidget(tabBar, QAccessible::PageTabList)
    {
    }

    ~HeaderRowAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_headers))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return tabBar()->count() + int(scrollButtons().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int headers = tabBar()->count();
        if (index < 0)
            return nullptr;
        if (index < headers) {
            if (const QAccessible::Id id = m_headers.value(index))
                return QAccessible::accessibleInterface(id);
            auto *header = new HeaderAccessible(tabBar(), index);
            m_headers.insert(index, QAccessible::registerAccessibleInterface(header));
            return header;
        }
        const QList<QToolButton *> buttons = scrollButtons();
        return index - headers < buttons.size()
            ? QAccessible::queryAccessibleInterface(buttons.at(index - headers))
            : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        const int button =
            int(scrollButtons().indexOf(qobject_cast<QToolButton *>(child->object())));
        return button < 0 ? -1 : tabBar()->count() + button;
    }

    QString text(QAccessible::Text type) const override
    {
        // The row is named after its current header, as Qt names it.
        if (type == QAccessible::Name && tabBar()->currentIndex() >= 0)
            return QString(tabBar()->tabText(tabBar()->currentIndex())).remove(QLatin1Char('&'));
        return QAccessibleWidget::text(type);
    }

private:
    QTabBar *tabBar() const { return static_cast<QTabBar *>(object()); }
    QList<QToolButton *> scrollButtons() const
    {
        return tabBar()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    }

    mutable QHash<int, QAccessible::Id> m_headers;
};

QAccessibleInterface *describe(const QString &className, QObject *object)
{
    // Only the header rows of this program's tab controls.
    if (className != QLatin1String("QTabBar") || !qobject_cast<TTabControl *>(object->parent()))
        return nullptr;
    return new HeaderRowAccessible(static_cast<QTabBar *>(object));
}

} // namespace

void install()
{
    QAccessible::installFactory(describe);
}

void tellSelectionChanged(QTabBar *tabBar, int previous, int current)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(tabBar);
    if (!row)
        return;
    QAccessible::State changed;
    changed.selected = true;
    for (const int index : {previous, current}) {
        if (QAccessibleInterface *header = index >= 0 ? row->child(index) : nullptr) {
            QAccessibleStateChangeEvent event(header, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

} // namespace TabBarAccessible
