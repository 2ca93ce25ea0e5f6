#pragma once

#include <QList>

class QAbstractButton;
class QWidget;

// What makes a window usable with the keyboard alone and with a screen reader, given to every
// window once its controls exist:
// - a field with a label beside it is named by that label, its buddy in the form; the others
//   after their row and column labels in a table of fields ("Wietrzenie – Naw"), or after their
//   group's title when one stands alone in a group (a label beside a field that is not its buddy
//   is warned about);
// - Tab leaves a table instead of walking its cells (the arrow keys do that), and a scroll area
//   is no stop of its own (Tab goes to its fields, which it scrolls into view);
// - the buttons named get a mnemonic (Alt + an underlined letter), one letter each in the window.
namespace Accessibility {

void prepare(QWidget* window, const QList<QAbstractButton*>& mainButtons = {});
// After the program gave one of those buttons another text: the mnemonics again.
void refreshMnemonics(QWidget* window);

// Escape closes the window, as it does a dialog; where closing means more than going back
// (`cancel` given), Escape presses that button instead.
void closeOnEscape(QWidget* window, QAbstractButton* cancel = nullptr);

// Enter presses `button` when it can be pressed, as a dialog's default button; with the focus on
// another button, Enter presses that one.
void setDefaultButton(QWidget* window, QAbstractButton* button);

} // namespace Accessibility
