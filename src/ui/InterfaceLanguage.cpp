#include "ui/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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
    QPointer<QWidget> widget;
    std::function<QString()> get;
    std::function<void(const QString&)> set;
    QString source;
    QString shown;
};

struct Form
{
    QByteArray context;
    std::vector<Text> texts;
};

std::vector<Form>& forms()
{
    static std::vector<Form> all;
    return all;
}

QTranslator& english()
{
    static QTranslator translator;
    return translator;
}

Language& currentLanguage()
{
    static Language language = Language::Polish;
    return language;
}

void add(Form& form, QWidget* w, std::function<QString()> get, std::function<void(const QString&)> set)
{
    const QString text = get();
    if (text.trimmed().isEmpty())
        return;
    form.texts.push_back({w, std::move(get), std::move(set), text, text});
}

} // namespace

void track(QWidget* window, const char* context)
{
    Form form{context, {}};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        add(form, w, [w] { return w->windowTitle(); }, [w](const QString& t) { w->setWindowTitle(t); });
        add(form, w, [w] { return w->toolTip(); }, [w](const QString& t) { w->setToolTip(t); });
        if (auto* label = qobject_cast<QLabel*>(w))
            add(form, w, [label] { return label->text(); }, [label](const QString& t) { label->setText(t); });
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(form, w, [button] { return button->text(); }, [button](const QString& t) { button->setText(t); });
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            add(form, w, [group] { return group->title(); }, [group](const QString& t) { group->setTitle(t); });
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            add(form, w, [edit] { return edit->placeholderText(); }, [edit](const QString& t) { edit->setPlaceholderText(t); });
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(form, w, [combo, i] { return combo->itemText(i); }, [combo, i](const QString& t) { combo->setItemText(i, t); });
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(form, w, [tabs, i] { return tabs->tabText(i); }, [tabs, i](const QString& t) { tabs->setTabText(i, t); });
    }
    forms().push_back(std::move(form));
}

void apply(Language language)
{
    QTranslator& translator = english();
    if (language == Language::English && translator.isEmpty() && !translator.load(QStringLiteral(":/i18n/vantorel_en.qm")))
        qWarning("the English translation is missing from the program");
    currentLanguage() = language;
    // The forms first, so that code reacting to the language change reads their new texts.
    for (Form& form : forms()) {
        for (Text& text : form.texts) {
            // A mnemonic's "&" is not the program writing something else (it comes back once the
            // window has its new texts).
            if (!text.widget || QString(text.get()).remove(u'&') != QString(text.shown).remove(u'&'))
                continue; // gone, or the program has written something else there since
            QString translated = text.source;
            if (language == Language::English) {
                const QString english = translator.translate(form.context.constData(), text.source.toUtf8().constData());
                if (!english.isEmpty())
                    translated = english;
            }
            text.set(translated);
            text.shown = translated;
        }
    }
    // Installing or removing the translator tells every widget; removing one that was not there
    // would not, so the change is announced by hand then.
    const bool removed = QCoreApplication::removeTranslator(&translator);
    if (language == Language::English) {
        QCoreApplication::installTranslator(&translator);
    } else if (!removed) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }
}

Language current()
{
    return currentLanguage();
}

} // namespace InterfaceLanguage
