#include "ui/AccessibleInterfaces.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>

#include <algorithm>
#include <utility>

namespace AccessibleInterfaces {
namespace {

// Hangs on a field: the labels that name it. (Found by its name: without a meta-object of its
// own, findChild would take any child of the field for one.)
class FieldLabels : public QObject
{
public:
    explicit FieldLabels(QWidget* field) : QObject(field) { setObjectName(name()); }
    static QString name() { return QStringLiteral("vantorel-field-labels"); }
    static FieldLabels* of(const QWidget* field)
    {
        return dynamic_cast<FieldLabels*>(field->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
    }
    QList<QPointer<QWidget>> labels;
};

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// A list box as Qt's own, with the labels of its row and column as label relations.
class ComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
            if (const QString own = QAccessibleWidget::text(t); !own.isEmpty())
                return own;
#endif
            // On Linux the name is the value; the labels say what it is (the relations below).
            [[fallthrough]];
        case QAccessible::Value:
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        if (c && c->object() == box()->view())
            return 0;
        if (c && box()->isEditable() && c->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    Relations relations(QAccessible::Relation match) const override
    {
        Relations out = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Label))
            return out;
        for (QWidget* label : AccessibleInterfaces::labels(box())) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
            const bool there = std::any_of(out.cbegin(), out.cend(), [iface](const auto& r) { return r.first == iface; });
            if (iface && !there)
                out.append({iface, QAccessible::Label});
        }
        return out;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

class TabBarAccessible;

// One tab of a tab bar: selected when it is the page shown.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s = parent()->state();
        s.selectable = true;
        s.selected = m_index == m_bar->currentIndex();
        s.focused = s.selected && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isTabVisible(m_index);
        return s;
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return QString(m_bar->tabText(m_index)).remove(u'&');
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QWindow* window() const override { return m_bar ? parent()->window() : nullptr; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// A tab bar whose tabs say which one is selected, and tell when that changes.
class TabBarAccessible : public QAccessibleWidget
{
public:
    explicit TabBarAccessible(QTabBar* bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList), m_watch(new QObject(bar)), m_shown(bar->currentIndex())
    {
        QObject::connect(bar, &QTabBar::currentChanged, m_watch, [this](int now) {
            for (const int index : {m_shown, now}) {
                if (QAccessibleInterface* tab = child(index)) {
                    QAccessible::State changed;
                    changed.selected = true;
                    QAccessibleStateChangeEvent event(tab, changed);
                    QAccessible::updateAccessibility(&event);
                }
            }
            m_shown = now;
        });
    }
    ~TabBarAccessible() override
    {
        delete m_watch; // (gone already when the bar went first)
        for (TabAccessible* tab : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(tab));
    }

    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // Its own name only: the selected tab says which page is shown.
        return t == QAccessible::Name ? widget()->accessibleName() : QAccessibleWidget::text(t);
    }
    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        if (TabAccessible* tab = m_tabs.value(index))
            return tab;
        auto* tab = new TabAccessible(bar(), index);
        QAccessible::registerAccessibleInterface(tab);
        m_tabs.insert(index, tab);
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
            if (it.value() == c)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return child(index);
    }
    QAccessibleInterface* focusChild() const override { return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr; }

private:
    QPointer<QObject> m_watch; // the change of tab is followed while both it and the bar live
    mutable QHash<int, TabAccessible*> m_tabs;
    int m_shown;
};

// The status line: a notification, whose every new message is announced.
class StatusLineAccessible : public QAccessibleWidget
{
public:
    explicit StatusLineAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<QLabel*>(widget())->text() : QAccessibleWidget::text(t);
    }
};

QAccessible::Role windowRole(const QString& className)
{
    static const QHash<QString, QAccessible::Role> roles = {
        {QStringLiteral("LoginWindow"), QAccessible::Window},      {QStringLiteral("MainWindow"), QAccessible::Window},
        {QStringLiteral("RegistrationWindow"), QAccessible::Dialog}, {QStringLiteral("NetworksWindow"), QAccessible::Dialog},
        {QStringLiteral("UpdateWindow"), QAccessible::Dialog},
    };
    return roles.value(className, QAccessible::NoRole);
}

QAccessibleInterface* create(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == u"QComboBox")
        return new ComboBoxAccessible(static_cast<QComboBox*>(widget));
    if (className == u"QTabBar")
        return new TabBarAccessible(static_cast<QTabBar*>(widget));
    if (className == u"QLabel" && widget->objectName() == u"Info_Label")
        return new StatusLineAccessible(static_cast<QLabel*>(widget));
    if (const QAccessible::Role role = windowRole(className); role != QAccessible::NoRole && widget->isWindow())
        return new QAccessibleWidget(widget, role);
    return nullptr;
}

} // namespace

void install()
{
    static bool installed = false;
    if (!std::exchange(installed, true))
        QAccessible::installFactory(&create);
}

void setLabels(QWidget* field, const QList<QWidget*>& labels)
{
    FieldLabels* held = FieldLabels::of(field);
    if (!held)
        held = new FieldLabels(field);
    held->labels.clear();
    for (QWidget* label : labels)
        if (label)
            held->labels << label;
}

QList<QWidget*> labels(const QWidget* field)
{
    QList<QWidget*> out;
    if (const FieldLabels* held = FieldLabels::of(field))
        for (const QPointer<QWidget>& label : held->labels)
            if (label)
                out << label;
    return out;
}

void announce(QLabel* statusLine)
{
    // Shown anew: a screen reader presents a notification as it appears.
    QAccessibleEvent shown(statusLine, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace AccessibleInterfaces
