#pragma once

#include <QString>

class QWidget;

// Every file dialog of the program goes through here, so that tests can answer it in advance
// instead of blocking on a modal dialog.
namespace FileDialog {

// The chosen file's path, or empty when the user cancelled.
QString openFile(QWidget* parent, const QString& title, const QString& filter);

// The path to save to (`suggested` first), or empty when the user cancelled.
QString saveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filter);

// Test hook: the next dialog is not shown and answers this (empty: cancelled).
void setNextFileName(const QString& path);

} // namespace FileDialog
