/*
 * Each function either shows a Qt box or, while recording, adds the box's text to a shared list
 * and returns without one. Callbacks then still run, but from the event loop.
 */
#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {
bool g_recording = false;
// Used up by the next question or ask: after setNextAnswer(true) the first gets true, the second
// false.
bool g_nextAnswer = false;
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

bool question(QWidget* parent, const QString& title, const QString& text)
{
    if (g_recording) {
        g_recorded << text;
        return std::exchange(g_nextAnswer, false);
    }
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ask(QWidget* parent, const QString& title, const QString& text, std::function<void(bool)> answered)
{
    if (g_recording) {
        g_recorded << text;
        // The answer is taken now, not when the timer fires, so two calls in a row each get their
        // own.
        QTimer::singleShot(0, [answered = std::move(answered), yes = std::exchange(g_nextAnswer, false)] { answered(yes); });
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // No pointer to the box is kept, so it must delete itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [answered = std::move(answered)](int result) { answered(result == QMessageBox::Yes); });
    box->open();
}

void notify(QWidget* parent, const QString& text, std::function<void()> closed)
{
    if (g_recording) {
        g_recorded << text;
        // An empty function must not be called: it would throw.
        if (closed)
            QTimer::singleShot(0, closed);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)](int) {
        if (closed)
            closed();
    });
    box->open();
}

void setNextAnswer(bool yes)
{
    g_nextAnswer = yes;
}

void setRecording(bool on)
{
    // Switching either way empties the list but keeps a pending answer.
    g_recording = on;
    g_recorded.clear();
}

QStringList takeRecorded()
{
    return std::exchange(g_recorded, {});
}

const QStringList& recorded()
{
    // A view of the live list: later boxes and takeRecorded change it.
    return g_recorded;
}

} // namespace MessageBox
