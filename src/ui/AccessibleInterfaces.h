#pragma once

#include <QList>

class QLabel;
class QWidget;

// The program's own accessible interfaces, for what Qt 6.4 tells a screen reader too little of
// on Linux: a list box is heard by its current item only, so the labels that name it (a row's
// and a column's in a table of fields) are given to it as label relations, the one thing the bus
// carries; a tab bar says which tab is selected; the program's windows are windows and dialogs,
// not panes; the status line is a notification, and each new message is announced.
namespace AccessibleInterfaces {

// Once, before the first window is made.
void install();

// The labels that name `field` together, in reading order (a screen reader says them before its
// value). They are the labels themselves: what they say follows the language on its own.
void setLabels(QWidget* field, const QList<QWidget*>& labels);
QList<QWidget*> labels(const QWidget* field);

// A new message on `statusLine`: a screen reader says it, wherever the focus is.
void announce(QLabel* statusLine);

} // namespace AccessibleInterfaces
