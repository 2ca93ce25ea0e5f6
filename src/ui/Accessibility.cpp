/*
 * Gives a window's fields accessible names and its main buttons mnemonics, and wires the Escape
 * and Return keys. prepare() walks the finished window and has nameFromLayout() record, for a
 * field with neither a name nor a buddy label, which widgets describe it. A Namer owned by the
 * window turns those records into names, at once and again after a language change; it keeps the
 * widgets rather than their texts, so the names follow the translation. Fields added after
 * prepare() are not seen, and a second call would add a second Namer.
 */
#include "ui/Accessibility.h"

#include "ui/AccessibleInterfaces.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>

namespace Accessibility {
namespace {

// The text a widget shows, without mnemonic marks and closing punctuation: "&Fan speed:" gives
// "Fan speed". A widget that is no label, group box or button gives an empty text, which callers
// take as "names nothing".
QString plainText(const QWidget* w)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(w))
        text = group->title();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u':') || text.endsWith(u'.'))
        text.chop(1);
    // Trimmed again because chopping can bare a space: "Speed :" is "Speed " after the loop.
    return text.trimmed();
}

// Null for an empty grid cell, another kind of widget or a label without text, such as one showing
// a picture, so that a search goes on past it.
QLabel* textLabel(QLayoutItem* item)
{
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label && !plainText(label).isEmpty() ? label : nullptr;
}

// The layout, under `layout`, that holds `w` itself.
QLayout* holding(QLayout* layout, QWidget* w)
{
    // Ends the recursion too: an item that is a widget or a spacer has no layout of its own.
    // Layouts inside child widgets are not entered, so the search has to start at the layout of
    // the widget's direct parent.
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return layout;
        if (QLayout* inner = holding(item->layout(), w))
            return inner;
    }
    return nullptr;
}

bool hasBuddyLabel(QWidget* w)
{
    // The whole window is searched, since a label can be the buddy of a field in another
    // container.
    const QList<QLabel*> labels = w->window()->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [w](QLabel* l) { return l->buddy() == w; });
}

// The nearest group box around `w`, looking no further than the window; null when there is none.
QGroupBox* enclosingGroup(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto* group = qobject_cast<QGroupBox*>(p))
            return group;
    }
    return nullptr;
}

// Keeps the names made of several texts, and the mnemonics, in the language shown.
class Namer : public QObject
{
public:
    Namer(QWidget* window, const QList<QAbstractButton*>& buttons) : QObject(window), m_window(window)
    {
        for (QAbstractButton* b : buttons)
            m_buttons << b;
        setObjectName(objectNameForWindows());
        window->installEventFilter(this);
    }

    static QString objectNameForWindows() { return QStringLiteral("vantorel-namer"); }

    struct Composite
    {
        // Guarded pointers, as a field or a label may be deleted before the next refresh, which
        // then skips it.
        QPointer<QWidget> field;
        QList<QPointer<QWidget>> parts; // labels, check boxes or a group box whose texts name it, in order
    };
    QList<Composite> composites;

    void refresh()
    {
        for (const Composite& c : std::as_const(composites)) {
            if (!c.field)
                continue;
            QStringList parts;
            for (const QPointer<QWidget>& w : c.parts) {
                // A text that occurs twice is said once: parts "Night", "Night" and "From" give
                // "Night – From". Null parts, which nameFromLayout() stores freely, drop out here.
                if (w && !plainText(w).isEmpty() && !parts.contains(plainText(w)))
                    parts << plainText(w);
            }
            c.field->setAccessibleName(parts.join(QStringLiteral(" – ")));
        }
        // Each button takes its first letter not yet used, so those earlier in the list choose
        // first: "Save" then "Settings" become "&Save" and "S&ettings". A button whose letters are
        // all taken gets no mnemonic.
        QSet<QChar> used;
        for (const QPointer<QAbstractButton>& b : std::as_const(m_buttons)) {
            if (!b)
                continue;
            // Old marks go first, or each refresh would add one more.
            QString text = b->text().remove(u'&');
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar key = text.at(i).toLower();
                if (text.at(i).isLetter() && !used.contains(key)) {
                    used.insert(key);
                    text.insert(i, u'&');
                    break;
                }
            }
            b->setText(text);
        }
    }

protected:
    // A filter sees the event before the window does, when the texts are still in the old
    // language, so the refresh waits for the event loop. Returning false lets the window have the
    // event and translate itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After the window has put its texts in the new language.
        if (watched == m_window && event->type() == QEvent::LanguageChange)
            QTimer::singleShot(0, this, &Namer::refresh);
        return false;
    }

private:
    QWidget* m_window;
    QList<QPointer<QAbstractButton>> m_buttons;
};

// Names `field` from where it stands in its layout.
void nameFromLayout(QWidget* field, Namer& namer)
{
    QLayout* layout = field->parentWidget() ? holding(field->parentWidget()->layout(), field) : nullptr;
    QLabel* rowLabel = nullptr;
    QLabel* columnLabel = nullptr;
    QWidget* leading = nullptr; // what the row starts with, such as the check box that turns the row on
    bool labelBeside = false;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(field), &r, &c, &rs, &cs);
        if (QLayoutItem* first = c > 0 ? grid->itemAtPosition(r, 0) : nullptr) {
            if (QWidget* w = first->widget(); (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w)) && !plainText(w).isEmpty())
                leading = w;
        }
        // Goes left to the nearest label, across other fields. Only one in the very next cell
        // counts as beside: for a field in column 3 with its label in column 1, labelBeside stays
        // false.
        for (int k = c - 1; k >= 0 && !rowLabel; --k) {
            rowLabel = textLabel(grid->itemAtPosition(r, k));
            labelBeside = rowLabel && k == c - 1;
        }
        // The nearest label above is taken as the column's heading, past the fields of the rows
        // between.
        for (int h = r - 1; h >= 0 && !columnLabel; --h)
            columnLabel = textLabel(grid->itemAtPosition(h, c));
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        rowLabel = qobject_cast<QLabel*>(form->labelForField(field));
        labelBeside = rowLabel != nullptr;
    } else if (auto* row = qobject_cast<QBoxLayout*>(layout); row && (row->direction() == QBoxLayout::LeftToRight
                                                                       || row->direction() == QBoxLayout::RightToLeft)) {
        // Only a label beside it: one above, in a column, may be about anything.
        const int at = layout->indexOf(field);
        rowLabel = at > 0 ? textLabel(layout->itemAt(at - 1)) : nullptr;
        labelBeside = rowLabel != nullptr;
    }
    // Column 0 may hold the very label found as the row's; it is then counted once, so that the
    // check below sees a plain label and field.
    if (leading == rowLabel)
        leading = nullptr;
    // A label beside its field is the field's buddy where the form is drawn (the .ui file, or the
    // code that builds the form): it names the field by itself and follows the language. What is
    // left here are the tables of fields, named by their row and column.
    if (rowLabel && labelBeside && !columnLabel && !leading && !rowLabel->buddy())
        qWarning("%s: the label %s beside %s is not its buddy in the form", qPrintable(field->window()->objectName()),
                 qPrintable(rowLabel->objectName()), qPrintable(field->objectName()));
    // A list box is heard by its value on Linux: its labels reach a screen reader as relations.
    const bool listBox = qobject_cast<QComboBox*>(field) != nullptr;
    if (rowLabel || columnLabel || leading) {
        // The order is the order of speech. A field with the check box "Monday" in column 0 and
        // the heading "From" above it is named "Monday – From".
        namer.composites << Namer::Composite{field, {leading, rowLabel, columnLabel}};
        if (listBox)
            AccessibleInterfaces::setLabels(field, {leading, rowLabel, columnLabel});
        return;
    }
    // With no label in reach the title of the surrounding group has to do; without a group the
    // field stays unnamed.
    if (QGroupBox* group = enclosingGroup(field)) {
        namer.composites << Namer::Composite{field, {group}};
        if (listBox)
            AccessibleInterfaces::setLabels(field, {group});
    }
}

} // namespace

// For use after a button's text was set anew, which loses its mnemonic. It renews the composed
// names as well, and does nothing for a window that prepare() has not seen.
void refreshMnemonics(QWidget* window)
{
    // Namer has no Q_OBJECT, so findChild cannot look for its type: it is found by object name and
    // then cast.
    if (auto* namer = dynamic_cast<Namer*>(window->findChild<QObject*>(Namer::objectNameForWindows(), Qt::FindDirectChildrenOnly)))
        namer->refresh();
}

void prepare(QWidget* window, const QList<QAbstractButton*>& mainButtons)
{
    auto* namer = new Namer(window, mainButtons);
    // Tab leaves a list or table for the next field instead of moving through its cells.
    for (auto* view : window->findChildren<QAbstractItemView*>())
        view->setTabKeyNavigation(false);
    // A scroll area would be a Tab stop with nothing to operate. Item views are not QScrollArea
    // and keep their focus.
    for (auto* area : window->findChildren<QScrollArea*>())
        area->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // What Tab reaches and does not already speak by its own text, as buttons, tab bars and
        // group boxes do. A widget with a focus proxy passes the focus on, so the proxy is the one
        // to name.
        const bool field = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !qobject_cast<QAbstractButton*>(w)
                           && !qobject_cast<QTabBar*>(w) && !qobject_cast<QGroupBox*>(w);
        // findChildren also returns the contents of dialogs that are children of this window;
        // those belong to another window and are left out.
        if (field && w->window() == window && w->accessibleName().isEmpty() && !hasBuddyLabel(w))
            nameFromLayout(w, *namer);
    }
    // Has to follow the loop, which fills the composites it reads.
    namer->refresh();
}

void closeOnEscape(QWidget* window, QAbstractButton* cancel)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    // Clicking the button runs whatever is connected to it, and does nothing while it is disabled.
    // Without one, Escape closes the window directly.
    if (cancel)
        QObject::connect(escape, &QShortcut::activated, cancel, &QAbstractButton::click);
    else
        QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

void setDefaultButton(QWidget* window, QAbstractButton* button)
{
    // Return and the keypad's Enter are different keys to Qt, so each needs a shortcut.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [window, button] {
            auto* focused = qobject_cast<QAbstractButton*>(window->focusWidget());
            // A focused button wins over the default one: with the focus on Cancel, Return presses
            // Cancel. A check box does not count, so Return there presses the default button.
            QAbstractButton* pressed = focused && !qobject_cast<QCheckBox*>(focused) ? focused : button;
            // click() would work on a hidden button too, so visibility is checked here.
            if (pressed->isEnabled() && pressed->isVisible())
                pressed->click();
        });
    }
}

} // namespace Accessibility
