#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every message box of the program goes through here, so that tests can record what would have
// been shown instead of blocking on a modal box.
namespace MessageBox {

void information(QWidget* parent, const QString& text);
// Yes / No; true for Yes.
bool question(QWidget* parent, const QString& title, const QString& text);
// Yes / No without blocking: answered(true) for Yes, when the user answers.
void ask(QWidget* parent, const QString& title, const QString& text, std::function<void(bool)> answered);
// An information box that does not block; `closed` (if any) runs when the user closes it.
void notify(QWidget* parent, const QString& text, std::function<void()> closed);

// Test hook: while recording, boxes are not shown; their texts are collected instead, questions
// get the answer set here, and a non-blocking box counts as closed at once.
void setRecording(bool on);
void setNextAnswer(bool yes);
QStringList takeRecorded();
const QStringList& recorded();

} // namespace MessageBox
