#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
bool g_recording = false;
QStringList g_recorded;
} // namespace

namespace MessageBox {

void information(QWidget* parent, const QString& text)
{
    if (g_recording) {
        g_recorded << text;
        return;
    }
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

void setRecording(bool on)
{
    g_recording = on;
    g_recorded.clear();
}

QStringList takeRecorded()
{
    return std::exchange(g_recorded, {});
}

const QStringList& recorded()
{
    return g_recorded;
}

} // namespace MessageBox
