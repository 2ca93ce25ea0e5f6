#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every message box of the program goes through here, so that tests can record what would have
// been shown instead of blocking on a modal box.
namespace MessageBox {

void information(QWidget* parent, const QString& text);

// Test hook: while recording, boxes are not shown; their texts are collected instead.
void setRecording(bool on);
QStringList takeRecorded();
const QStringList& recorded();

} // namespace MessageBox
