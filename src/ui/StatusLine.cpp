/*
 * Keeps a working text readable by parking an early outcome in m_next until a one-shot timer shows
 * it. working() and both forms of show() stop that timer, so an outcome still waiting is dropped.
 */
#include "ui/StatusLine.h"

#include <QLabel>

StatusLine::StatusLine(QLabel* label, std::function<Language()> language, QObject* parent)
    : QObject(parent), m_label(label), m_language(std::move(language))
{
    m_delayed.setSingleShot(true);
    connect(&m_delayed, &QTimer::timeout, this, [this] { setText(m_next); });
}

void StatusLine::setText(const std::optional<Bilingual>& text, const QString& single)
{
    m_shown = text;
    m_label->setText(text ? text->in(m_language()) : single);
}

void StatusLine::working(const Bilingual& text)
{
    m_delayed.stop();
    setText(text);
    m_since.start();
    m_working = true;
}

void StatusLine::outcome(const Bilingual& text)
{
    // Without a working text the minimum counts as already served. With a minimum of 800 ms and
    // 300 ms shown, the outcome waits another 500 ms.
    const qint64 shown = m_working ? m_since.elapsed() : m_minimumWorkingMs;
    m_working = false;
    if (shown >= m_minimumWorkingMs) {
        show(text);
        return;
    }
    m_next = text;
    m_delayed.start(static_cast<int>(m_minimumWorkingMs - shown));
}

void StatusLine::show(const Bilingual& text)
{
    m_delayed.stop();
    m_working = false;
    setText(text);
}

void StatusLine::show(const QString& text)
{
    m_delayed.stop();
    m_working = false;
    setText(std::nullopt, text);
}

std::optional<Bilingual> StatusLine::current() const
{
    // The label is compared as well, because m_shown is out of date if the label's text was set
    // from elsewhere.
    if (m_shown && (m_label->text() == m_shown->pl || m_label->text() == m_shown->en))
        return m_shown;
    return std::nullopt;
}

bool StatusLine::isEmpty() const
{
    return m_label->text().isEmpty();
}

void StatusLine::retranslate()
{
    // (A text still to come is shown in the language of the moment when it comes.)
    if (const auto shown = current())
        m_label->setText(shown->in(m_language()));
}
