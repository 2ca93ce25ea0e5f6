/*
 * Puts texts on the label with two single-shot timers behind it: m_delayed holds an outcome back
 * until the working text has stood long enough, m_newsExpiry takes an outcome or note away once it
 * is old. A note is kept apart from the shown text, so that withNote can append it to later
 * working texts and outcomes.
 */
#include "ui/StatusLine.h"

#include "ui/AccessibleInterfaces.h"

#include <QLabel>

#include <utility>

StatusLine::StatusLine(QLabel* label, std::function<Language()> language, QObject* parent)
    : QObject(parent), m_label(label), m_language(std::move(language))
{
    m_delayed.setSingleShot(true);
    connect(&m_delayed, &QTimer::timeout, this, [this] { showNews(m_next); });
    m_newsExpiry.setSingleShot(true);
    connect(&m_newsExpiry, &QTimer::timeout, this, [this] {
        // Clears the label only while it still shows this very news.
        if (m_news && current() && current()->pl == m_news->pl)
            setText(std::nullopt, QString());
        m_news.reset();
        if (!m_working)
            m_note.reset(); // no save took it along: old news by now
    });
}

Bilingual StatusLine::withNote(const Bilingual& text) const
{
    return m_note ? text + Bilingual{QStringLiteral(" — "), QStringLiteral(" — ")} + *m_note : text;
}

void StatusLine::showNews(const Bilingual& text)
{
    const Bilingual shown = withNote(text);
    m_noteSaid = m_note.has_value(); // with each outcome of this work; the next work is news of its own
    setText(shown);
    m_news = shown;
    m_newsExpiry.start(m_newsMs);
}

void StatusLine::setText(const std::optional<Bilingual>& text, const QString& single)
{
    m_shown = text;
    const QString now = text ? text->in(m_language()) : single;
    // The same text again is neither set nor announced, though m_shown is already up to date.
    if (now == m_label->text())
        return;
    m_label->setText(now);
    if (!now.isEmpty())
        AccessibleInterfaces::announce(m_label); // heard wherever the focus is
}

void StatusLine::working(const Bilingual& text)
{
    // An outcome has already carried the note, so this new work starts without it.
    if (std::exchange(m_noteSaid, false))
        m_note.reset();
    m_delayed.stop();
    m_newsExpiry.stop();
    setText(withNote(text));
    m_since.start();
    m_working = true;
}

void StatusLine::outcome(const Bilingual& text)
{
    // With 800 ms as the minimum, an outcome after 300 ms waits another 500. When no work is
    // marked as running, the full minimum is assumed and the outcome shows at once, dropping one
    // still waiting.
    const qint64 shown = m_working ? m_since.elapsed() : m_minimumWorkingMs;
    m_working = false;
    if (shown >= m_minimumWorkingMs) {
        m_delayed.stop();
        showNews(text);
        return;
    }
    m_next = text;
    m_delayed.start(static_cast<int>(m_minimumWorkingMs - shown));
}

void StatusLine::show(const Bilingual& text)
{
    m_delayed.stop();
    m_newsExpiry.stop();
    m_working = false;
    setText(text);
}

void StatusLine::show(const QString& text)
{
    m_delayed.stop();
    m_newsExpiry.stop();
    m_working = false;
    setText(std::nullopt, text);
}

void StatusLine::note(const Bilingual& text)
{
    m_delayed.stop();
    m_working = false;
    m_note = text;
    m_noteSaid = false;
    setText(text);
    m_news = text;
    m_newsExpiry.start(m_newsMs);
}

std::optional<Bilingual> StatusLine::current() const
{
    // The label itself is compared, so a text put there by other means does not count as m_shown.
    if (m_shown && (m_label->text() == m_shown->pl || m_label->text() == m_shown->en))
        return m_shown;
    return std::nullopt;
}

bool StatusLine::isEmpty() const
{
    return m_label->text().isEmpty();
}

// Writes to the label directly, so a change of language is not announced as a new text.
void StatusLine::retranslate()
{
    // (A text still to come is shown in the language of the moment when it comes.)
    if (const auto shown = current())
        m_label->setText(shown->in(m_language()));
}
