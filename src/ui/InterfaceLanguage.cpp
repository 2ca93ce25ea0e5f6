/*
 * Switches the running interface between Polish and English without rebuilding its windows. Texts
 * take two routes: those found in a form are recorded by track() and translated from their Polish
 * source by apply(), while those the program sets itself are stored in both languages as
 * properties on the widget and chosen by showHints(). Both routes leave a text alone once
 * something else has been written over it, except tool tips and descriptions set as pairs, which
 * are always rewritten. The current language, the tracked forms and the translators are
 * function-local statics shared by all functions here. track() has to run while a form still shows
 * its Polish texts.
 */
#include "ui/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTabWidget>
#include <QTranslator>

#include <functional>
#include <memory>
#include <vector>

namespace InterfaceLanguage {

namespace {

// One text of a form: where it goes, what the form says (Polish) and what was last put there.
struct Text
{
    // Becomes null when the widget is destroyed. The two functions below hold plain pointers to
    // the same widget, so they may be called only after this has been checked.
    QPointer<QWidget> widget;
    std::function<QString()> get;
    std::function<void(const QString&)> set;
    // Never changes after tracking: it is the key for looking up the English and the text that
    // Polish goes back to.
    QString source;
    // Compared with the widget's present text to tell whether the program has replaced it since.
    QString shown;
};

struct Form
{
    // The translation context under which the form's texts are looked up.
    QByteArray context;
    std::vector<Text> texts;
};

std::vector<Form>& forms()
{
    static std::vector<Form> all;
    return all;
}

// The program's English, loaded when first needed.
QTranslator& english()
{
    // Loaded on first use and kept. After a failed load it is still empty, so the next call tries
    // again and warns again.
    static QTranslator translator;
    if (translator.isEmpty() && !translator.load(QStringLiteral(":/i18n/vantorel_en.qm")))
        qWarning("the English translation is missing from the program");
    return translator;
}

// Qt's own texts (the buttons of a question, the file dialog): they are English as Qt is built.
QTranslator& qtOwnPolish()
{
    // Handed out empty; apply() loads it the first time Polish is chosen and reuses it later.
    static QTranslator translator;
    return translator;
}

// Names of the dynamic properties that hold both versions of a text on the widget itself, so they
// disappear together with it.
const char* const tipPl = "vantorel-tip-pl";
const char* const tipEn = "vantorel-tip-en";
const char* const descriptionPl = "vantorel-description-pl";
const char* const descriptionEn = "vantorel-description-en";
const char* const textPl = "vantorel-text-pl";
const char* const textEn = "vantorel-text-en";

// Puts the stored texts of one widget on show in the given language; a widget without these
// properties is left as it is.
void showHints(QWidget* w, Language language)
{
    const bool english = language == Language::English;
    // The test is whether the property exists, not whether it has text: an empty tip that was
    // stored on purpose is valid and clears the tool tip.
    if (w->property(tipPl).isValid())
        w->setToolTip(w->property(english ? tipEn : tipPl).toString());
    if (w->property(descriptionPl).isValid())
        w->setAccessibleDescription(w->property(english ? descriptionEn : descriptionPl).toString());
    // A label's or button's text, while it still says what was written through setText below
    // (a button's mnemonic aside).
    if (w->property(textPl).isValid()) {
        const QString pl = w->property(textPl).toString();
        const QString en = w->property(textEn).toString();
        auto* label = qobject_cast<QLabel*>(w);
        auto* button = qobject_cast<QAbstractButton*>(w);
        const QString now = label ? label->text() : button ? QString(button->text()).remove(u'&') : QString();
        // For example, a button that now reads "&Zapisz" is compared as "Zapisz" and matches its
        // stored Polish text. If the program has since put a third text there, neither version
        // matches and it stays.
        if ((label || button) && (now == pl || now == en)) {
            if (label)
                label->setText(english ? en : pl);
            else
                button->setText(english ? en : pl);
        }
    }
}

// Returned by reference so that apply() can assign to it. The interface starts in Polish.
Language& currentLanguage()
{
    static Language language = Language::Polish;
    return language;
}

// Records one text if there is anything to translate. The current text becomes both source and
// last shown, which is why it has to be the Polish one at this moment.
void add(Form& form, QWidget* w, std::function<QString()> get, std::function<void(const QString&)> set)
{
    const QString text = get();
    if (text.trimmed().isEmpty())
        return;
    form.texts.push_back({w, std::move(get), std::move(set), text, text});
}

} // namespace

// Walks the window and all its descendants once. Widgets, list entries or tabs added later are not
// tracked.
void track(QWidget* window, const char* context)
{
    Form form{context, {}};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren() does not return the window itself, whose title and tool tip need tracking
    // too.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        add(form, w, [w] { return w->windowTitle(); }, [w](const QString& t) { w->setWindowTitle(t); });
        add(form, w, [w] { return w->toolTip(); }, [w](const QString& t) { w->setToolTip(t); });
        add(form, w, [w] { return w->accessibleName(); }, [w](const QString& t) { w->setAccessibleName(t); });
        if (auto* label = qobject_cast<QLabel*>(w))
            add(form, w, [label] { return label->text(); }, [label](const QString& t) { label->setText(t); });
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(form, w, [button] { return button->text(); }, [button](const QString& t) { button->setText(t); });
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            add(form, w, [group] { return group->title(); }, [group](const QString& t) { group->setTitle(t); });
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            add(form, w, [edit] { return edit->placeholderText(); }, [edit](const QString& t) { edit->setPlaceholderText(t); });
        // Each entry is tracked by its position. If the list later gets other entries, the text at
        // that position no longer matches and apply() skips it.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(form, w, [combo, i] { return combo->itemText(i); }, [combo, i](const QString& t) { combo->setItemText(i, t); });
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(form, w, [tabs, i] { return tabs->tabText(i); }, [tabs, i](const QString& t) { tabs->setTabText(i, t); });
    }
    forms().push_back(std::move(form));
}

// Changes the language of everything at once: tracked forms, the default locale, texts stored on
// widgets and, last, the translators, whose change event makes widgets with their own
// retranslation code react. May be called again with the same language.
void apply(Language language)
{
    QTranslator& translator = english();
    currentLanguage() = language;
    // The forms first, so that code reacting to the language change reads their new texts.
    for (Form& form : forms()) {
        for (Text& text : form.texts) {
            // A mnemonic's "&" is not the program writing something else (it comes back once the
            // window has its new texts).
            if (!text.widget || QString(text.get()).remove(u'&') != QString(text.shown).remove(u'&'))
                continue; // gone, or the program has written something else there since
            // Starts from the Polish source each time, never from the text on screen, so switching
            // back and forth loses nothing. A text without an English translation stays Polish.
            QString translated = text.source;
            if (language == Language::English) {
                const QString english = translator.translate(form.context.constData(), text.source.toUtf8().constData());
                if (!english.isEmpty())
                    translated = english;
            }
            text.set(translated);
            // Without this the next switch would take our own translation for a text written by
            // the program and leave it alone.
            text.shown = translated;
        }
    }
    // locale() reads the current language, so this has to follow the assignment above.
    QLocale::setDefault(locale()); // dates and numbers as the interface says them
    for (QWidget* top : QApplication::topLevelWidgets()) {
        showHints(top, language);
        for (QWidget* w : top->findChildren<QWidget*>())
            showHints(w, language);
    }
    // Installing or removing a translator tells every widget; removing one that was not there
    // would not, so the change is announced by hand then.
    const bool removed = QCoreApplication::removeTranslator(&translator);
    // Both are taken out before one is put in, so the two are never installed together and a
    // repeated call does not install the same one twice.
    const bool removedQt = QCoreApplication::removeTranslator(&qtOwnPolish());
    QTranslator& qt = qtOwnPolish();
    if (language == Language::English) {
        QCoreApplication::installTranslator(&translator);
    } else if (!qt.isEmpty() || qt.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // In Polish only Qt's texts need a translator, because the program's own are written in
        // Polish.
        QCoreApplication::installTranslator(&qt);
    } else {
        qWarning("Qt's own Polish texts are not installed (qtbase_pl.qm): its dialogs speak English");
        // Had either translator been removed, the widgets would have been told already; a second
        // event would make them retranslate twice.
        if (!removed && !removedQt) {
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
        }
    }
}

// Gives both versions of a label's text whatever language is on screen. For a tracked label these
// come from the recorded form text, with the Polish repeated where no English exists.
Bilingual formText(const QLabel* label)
{
    // The widget is compared first, so get() runs only for entries of this living label. Comparing
    // the text then picks the label's text entry from among its title, tool tip and accessible
    // name.
    for (const Form& form : forms())
        for (const Text& text : form.texts)
            if (text.widget == label && text.get() == label->text()) {
                const QString en = english().translate(form.context.constData(), text.source.toUtf8().constData());
                return {text.source, en.isEmpty() ? text.source : en};
            }
    // An untracked label has no known translation, so its present text serves for both languages.
    return {label->text(), label->text()};
}

QLocale locale()
{
    return currentLanguage() == Language::English ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                                  : QLocale(QLocale::Polish, QLocale::Poland);
}

// Stores both versions and shows the current one at once; later switches find them through
// showHints(). Passing no tip stores empty texts, which removes the tip in both languages.
void setToolTip(QWidget* w, const std::optional<Bilingual>& tip)
{
    w->setProperty(tipPl, tip ? tip->pl : QString());
    w->setProperty(tipEn, tip ? tip->en : QString());
    showHints(w, currentLanguage());
}

template <typename Shown>
void writeText(Shown* w, const Bilingual& text)
{
    // Stored before the text is shown, so that the next switch recognises it as ours. Unlike
    // showHints(), this replaces whatever the widget says now.
    w->setProperty(textPl, text.pl);
    w->setProperty(textEn, text.en);
    w->setText(text.in(currentLanguage()));
}

void setText(QLabel* label, const Bilingual& text)
{
    writeText(label, text);
}

void setText(QAbstractButton* button, const Bilingual& text)
{
    writeText(button, text);
}

// Works like setToolTip(), for the description that screen readers use; passing none clears it.
void setDescription(QWidget* w, const std::optional<Bilingual>& description)
{
    w->setProperty(descriptionPl, description ? description->pl : QString());
    w->setProperty(descriptionEn, description ? description->en : QString());
    showHints(w, currentLanguage());
}

Language current()
{
    return currentLanguage();
}

} // namespace InterfaceLanguage
