#pragma once

#include "base/Bilingual.h"

#include <optional>

class QAbstractButton;
class QLabel;
class QLocale;
class QWidget;

// The language of the whole interface. The forms are written in Polish; English comes from the
// translation built into the program (":/i18n/vantorel_en.qm"). Switching needs no restart: every
// text of a form that still shows what its form put there is replaced, and widgets built in code
// hear QEvent::LanguageChange and translate their own texts with tr(). Texts the program wrote
// since (a value, a status) are left to whoever wrote them.
namespace InterfaceLanguage {

// Remembers the texts of `window`'s form, right after setupUi; `context` is the form's class name.
void track(QWidget* window, const char* context);

// Also Qt's own texts (its Polish from the system's Qt translations) and the default locale.
void apply(Language language);
Language current();
// What `label` says as its form wrote it, in both languages (its shown text when the program wrote it).
Bilingual formText(const QLabel* label);
// Dates and numbers in the interface's language, not the system's.
QLocale locale();

// A tooltip or a screen reader's description written by the program: it follows the language.
void setToolTip(QWidget* w, const std::optional<Bilingual>& tip);
void setDescription(QWidget* w, const std::optional<Bilingual>& description);
// A label's text in both languages: shown in the language of the moment until something else is written there.
void setText(QLabel* label, const Bilingual& text);
void setText(QAbstractButton* button, const Bilingual& text);

} // namespace InterfaceLanguage
