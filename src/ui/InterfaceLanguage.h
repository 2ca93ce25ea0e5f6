#pragma once

#include "base/Bilingual.h"

class QWidget;

// The language of the whole interface. The forms are written in Polish; English comes from the
// translation built into the program (":/i18n/vantorel_en.qm"). Switching needs no restart: every
// text of a form that still shows what its form put there is replaced, and widgets built in code
// hear QEvent::LanguageChange and translate their own texts with tr(). Texts the program wrote
// since (a value, a status) are left to whoever wrote them.
namespace InterfaceLanguage {

// Remembers the texts of `window`'s form, right after setupUi; `context` is the form's class name.
void track(QWidget* window, const char* context);

void apply(Language language);
Language current();

} // namespace InterfaceLanguage
