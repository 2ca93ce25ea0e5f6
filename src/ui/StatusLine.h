#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QLabel;

// The main window's status line. A text that says work is under way stays readable for a moment
// even when the work is quick; the outcome follows it then, and replaces it.
class StatusLine : public QObject
{
    Q_OBJECT
public:
    explicit StatusLine(QLabel* label, QObject* parent = nullptr);
    void setMinimumWorkingMs(int ms) { m_minimumWorkingMs = ms; }

    void working(const QString& text);
    void outcome(const QString& text);
    // Any other text, at once.
    void show(const QString& text);

private:
    QLabel* m_label;
    QElapsedTimer m_since;
    QTimer m_delayed;
    QString m_next;
    bool m_working = false;
    int m_minimumWorkingMs = 800;
};
