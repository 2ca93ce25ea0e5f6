/*
 * Drives a status line through short sequences of calls and compares the text its label shows
 * after each one. Every test builds its own Line, so no message or timer carries over. Polish is
 * the starting language, which is why most expected texts are Polish.
 */
#include "ui/StatusLine.h"

#include <QLabel>
#include <QTest>

// The status line's lifetimes: work and its outcome, news that goes, states that stay, and a note
// that stays said through the work that follows it.
class TestStatusLine : public QObject
{
    Q_OBJECT

    struct Line
    {
        QLabel label;
        Language language = Language::Polish;
        // Declared last, so it is built after the label and language it refers to and destroyed
        // before them. The lambda captures this, so a Line must stay where it was built.
        StatusLine status{&label, [this] { return language; }};
        Line()
        {
            // With no minimum, an outcome set right after working() can be compared at once,
            // without a wait.
            status.setMinimumWorkingMs(0);
            status.setNewsMs(200);
        }
        QString text() const { return label.text(); }
    };

private slots:
    void outcomesGoStatesStay()
    {
        Line l;
        l.status.show(Bilingual{QStringLiteral("Połączono"), QStringLiteral("Connected")});
        // Twice the 200 ms news time: a state timed like news would be gone by now.
        QTest::qWait(400);
        QCOMPARE(l.text(), QStringLiteral("Połączono")); // a state stays while it holds
        l.status.working(Bilingual{QStringLiteral("Zapisywanie…"), QStringLiteral("Saving…")});
        l.status.outcome(Bilingual{QStringLiteral("Zapisano."), QStringLiteral("Saved.")});
        QCOMPARE(l.text(), QStringLiteral("Zapisano."));
        l.language = Language::English;
        l.status.retranslate();
        QCOMPARE(l.text(), QStringLiteral("Saved."));
        QTRY_COMPARE_WITH_TIMEOUT(l.text(), QString(), 2000); // news, then gone
    }

    void aNoteStaysWithTheWorkThatFollows()
    {
        Line l;
        const Bilingual note{QStringLiteral("Pole: wpisano 10."), QStringLiteral("Field: set to 10.")};
        l.status.note(note);
        QCOMPARE(l.text(), note.pl);
        l.status.working(Bilingual{QStringLiteral("Zapisywanie…"), QStringLiteral("Saving…")});
        QCOMPARE(l.text(), QStringLiteral("Zapisywanie… — Pole: wpisano 10."));
        l.status.outcome(Bilingual{QStringLiteral("Zapisano."), QStringLiteral("Saved.")});
        l.status.outcome(Bilingual{QStringLiteral("Centrala przyjęła."), QStringLiteral("Taken.")});
        QCOMPARE(l.text(), QStringLiteral("Centrala przyjęła. — Pole: wpisano 10.")); // every outcome of that work
        l.status.working(Bilingual{QStringLiteral("Zapisywanie…"), QStringLiteral("Saving…")});
        QCOMPARE(l.text(), QStringLiteral("Zapisywanie…")); // other work: news of its own
    }

    void anUntakenNoteGrowsOld()
    {
        Line l;
        l.status.note(Bilingual{QStringLiteral("Pole: wpisano 10."), QStringLiteral("Field: set to 10.")});
        QTRY_COMPARE_WITH_TIMEOUT(l.text(), QString(), 2000);
        // The note ran out before this work began, so the text must come without the " — Pole:
        // wpisano 10." ending.
        l.status.working(Bilingual{QStringLiteral("Zapisywanie…"), QStringLiteral("Saving…")});
        QCOMPARE(l.text(), QStringLiteral("Zapisywanie…"));
    }
};

QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
