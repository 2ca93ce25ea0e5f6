#include "ui/StatusLine.h"

#include <QLabel>

StatusLine::StatusLine(QLabel* label, QObject* parent) : QObject(parent), m_label(label)
{
    m_delayed.setSingleShot(true);
    connect(&m_delayed, &QTimer::timeout, this, [this] { m_label->setText(m_next); });
}

void StatusLine::working(const QString& text)
{
    m_delayed.stop();
    m_label->setText(text);
    m_since.start();
    m_working = true;
}

void StatusLine::outcome(const QString& text)
{
    const qint64 shown = m_working ? m_since.elapsed() : m_minimumWorkingMs;
    m_working = false;
    if (shown >= m_minimumWorkingMs) {
        show(text);
        return;
    }
    m_next = text;
    m_delayed.start(static_cast<int>(m_minimumWorkingMs - shown));
}

void StatusLine::show(const QString& text)
{
    m_delayed.stop();
    m_working = false;
    m_label->setText(text);
}
