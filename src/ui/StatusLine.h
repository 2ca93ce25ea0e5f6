#pragma once

#include "base/Bilingual.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QLabel;

// The main window's status line. A text that says work is under way stays readable for a moment
// even when the work is quick; the outcome follows it then, and replaces it. A text given in both
// languages follows a change of the language while it is shown.
class StatusLine : public QObject
{
    Q_OBJECT
public:
    StatusLine(QLabel* label, std::function<Language()> language, QObject* parent = nullptr);
    void setMinimumWorkingMs(int ms) { m_minimumWorkingMs = ms; }

    void working(const Bilingual& text);
    void outcome(const Bilingual& text);
    // Any other text, at once.
    void show(const Bilingual& text);
    // A text in one language only (a server's or a device's own words).
    void show(const QString& text);
    // Something the user should not miss (a typed value replaced): it stays said, after what
    // the next work and its outcomes say, until other work starts or it has grown old.
    void note(const Bilingual& text);
    // An outcome or a note is news: it goes after this long, so that it is not read later as
    // news of something else. A state (connected, waiting) stays while it holds.
    void setNewsMs(int ms) { m_newsMs = ms; }
    void clear() { show(QString()); }

    // What the line shows, when it is a text in both languages.
    std::optional<Bilingual> current() const;
    bool isEmpty() const;
    // Shows what it shows in the language of the moment.
    void retranslate();

private:
    void setText(const std::optional<Bilingual>& text, const QString& single = {});
    void showNews(const Bilingual& text);
    Bilingual withNote(const Bilingual& text) const;

    QLabel* m_label;
    std::function<Language()> m_language;
    std::optional<Bilingual> m_shown;
    QElapsedTimer m_since;
    QTimer m_delayed;
    Bilingual m_next;
    bool m_working = false;
    int m_minimumWorkingMs = 800;
    std::optional<Bilingual> m_note;
    bool m_noteSaid = false; // shown with an outcome already
    std::optional<Bilingual> m_news; // the outcome or note shown, until it goes
    QTimer m_newsExpiry;
    int m_newsMs = 60000;
};
