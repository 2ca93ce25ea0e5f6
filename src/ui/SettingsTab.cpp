#include "ui/SettingsTab.h"
#include "unit/UnitSettings.h"
#include "ui_MainWindow.h"

#include "app/PollCycle.h"
#include "app/SessionState.h"
#include "cloud/DatabaseLink.h"
#include "ui/InterfaceLanguage.h"
#include "ui/MessageBox.h"
#include "ui/SettingsForm.h"
#include "ui/StatusLine.h"
#include "unit/Limits.h"
#include "unit/ParamRecord.h"
#include "unit/ParameterSaver.h"
#include "unit/Schedule.h"

#include <optional>

namespace {

const Bilingual savingText{QStringLiteral("Prosze Czekac. Zapisywanie Parametrow...."),
                           QStringLiteral("Please Wait Saving Parameters....")};
const Bilingual storedText{QStringLiteral("Wykonano. Czekam na centralę…"), QStringLiteral("Done. Waiting for the unit…")};
const Bilingual takenText{QStringLiteral("Centrala przyjęła ustawienia."), QStringLiteral("The unit has taken the settings.")};
const Bilingual notTakenText{QStringLiteral("Centrala jeszcze nie przyjęła ustawień. Pozostają zapisane i zostaną przyjęte, gdy centrala się zgłosi."),
                             QStringLiteral("The unit has not taken the settings yet. They stay stored and will be taken when it reports.")};
const Bilingual timedOutText{QStringLiteral("Baza danych nie odpowiedziała na czas: nie wiadomo, czy ustawienia zostały zapisane."),
                             QStringLiteral("The database did not answer in time: it is not known whether the settings were stored.")};
const Bilingual queuedText{QStringLiteral("Czekam, aż centrala przyjmie poprzednie ustawienia…"),
                           QStringLiteral("Waiting for the unit to take the previous settings…")};
const Bilingual overUnansweredText{QStringLiteral("Centrala nie odpowiedziała przez 60 s: zapisano najnowsze ustawienia w miejsce poprzednich."),
                                   QStringLiteral("The unit did not answer for 60 s: the newest settings were stored in place of the previous ones.")};
const Bilingual failedText{QStringLiteral("Błąd podczas wysyłania."), QStringLiteral("Error during send.")};

} // namespace

SettingsTab::SettingsTab(Ui::MainWindow& ui, SettingsForm& form, StatusLine& status, const SessionState& session, DatabaseLink& db,
                         ParameterSaver& saver, PollCycle& poll, QObject* parent)
    : QObject(parent), m_ui(ui), m_form(form), m_status(status), m_session(session), m_db(db), m_saver(saver), m_poll(poll)
{
    connect(m_ui.Button3, &QPushButton::clicked, this, &SettingsTab::resetFilter);
    connect(m_ui.Button4, &QPushButton::clicked, this, &SettingsTab::saveSettings);
    connect(&m_saver, &ParameterSaver::storing, this, &SettingsTab::showSaveStarted);
    connect(&m_saver, &ParameterSaver::saveFinished, this, [this](int, SaveOutcome outcome) { showSaveFinished(outcome); });
    connect(&m_saver, &ParameterSaver::unitAnswered, this, [this](int, bool took) { showUnitAnswer(took); });
    connect(&m_saver, &ParameterSaver::waitingForUnit, this, [this] { m_status.working(queuedText); });
    connect(&m_saver, &ParameterSaver::storedOverUnanswered, this, [this] { m_status.outcome(overUnansweredText); });
    connect(&m_saver, &ParameterSaver::filterResetFinished, this, &SettingsTab::showFilterResetFinished);
}

void SettingsTab::forgetAccount()
{
    m_form.loadSettingsTab(UnitSettings{});
    m_conflictNote = {};
}

void SettingsTab::loadReportedSettings()
{
    const QString login = m_session.login;
    m_ui.Button4->setEnabled(false);
    m_ui.Button3->setEnabled(false);
    m_db.post(
        this,
        [login](DbSession& db) {
            auto q = db.exec(QStringLiteral("SELECT Dev_param FROM ") + db.table(AccountTable::Parameters)
                                 + QStringLiteral(" WHERE R_login = :login"),
                             {{QStringLiteral(":login"), login}});
            return q && q->next() ? q->value(0).toString() : QString();
        },
        [this, login](const QString& reported) {
            if (!m_session.isLoginOk || m_session.login != login)
                return; // read for an account that has logged out since
            // From the defaults: nothing of what the form held before (another account's) stays.
            UnitSettings s;
            if (ParamRecord::load(reported, s))
                m_form.loadSettingsTab(s);
            else
                m_form.loadSettingsTab(UnitSettings{});
            m_ui.Button4->setEnabled(true);
            m_ui.Button3->setEnabled(true);
        });
}

bool SettingsTab::requireLogin()
{
    if (m_session.isLoginOk)
        return true;
    MessageBox::information(m_ui.TabItem2->window(), Bilingual{QStringLiteral("Zaloguj się, aby wysłać ustawienia do centrali."),
                                                                   QStringLiteral("Log in to send settings to the unit.")}
                                                             .in(m_session.language));
    return false;
}

bool SettingsTab::sendSettings()
{
    if (!requireLogin())
        return false;
    UnitSettings s = m_form.readSettingsTab();
    const bool heaterWasOn = s.nagrzewnicaW;
    std::optional<Bilingual> switchedOff;
    if (Limits::applyOutputConflict(s)) {
        m_ui.CheckBoxNagrzewnicaW->setChecked(s.nagrzewnicaW);
        m_ui.CheckboxGWC->setChecked(s.gwc);
        // Said, not silent: the user did not switch it off.
        switchedOff = heaterWasOn && !s.nagrzewnicaW
                          ? Bilingual{QStringLiteral("Nagrzewnica wtórna wyłączona: jej wyjście jest przypisane do trybu."),
                                      QStringLiteral("Secondary heater switched off: its output is assigned to the mode.")}
                          : Bilingual{QStringLiteral("GWC wyłączony: jego wyjście jest przypisane do trybu."),
                                      QStringLiteral("Ground heat exchanger switched off: its output is assigned to the mode.")};
    }
    const ParamRecord::Encoded record = ParamRecord::encode(s);
    if (!record.ok()) {
        // Nothing is stored and the window stays as it was, usable.
        const QString caption = SettingsForm::caption(record.badField);
        const Bilingual message = record.badIsIndex
            ? Bilingual{QStringLiteral("Nie zapisano: lista \"%1\" nie ma wybranej pozycji ze swojego zakresu (%2).").arg(caption, record.badText),
                        QStringLiteral("Not saved: the list \"%1\" has no item of its own selected (%2).").arg(caption, record.badText)}
            : Bilingual{QStringLiteral("Nie zapisano: pole \"%1\" (%2) musi zawierać liczbę całkowitą, a zawiera \"%3\".")
                            .arg(caption, record.badField, record.badText),
                        QStringLiteral("Not saved: the field \"%1\" (%2) must hold a whole number, but holds \"%3\".")
                            .arg(caption, record.badField, record.badText)};
        MessageBox::information(m_ui.TabItem2->window(), message.in(m_session.language));
        return false;
    }
    // The build normalises some numbers; the edits show what was sent.
    m_form.loadSettingsTab(s);
    setSaveControlsEnabled(false);
    m_conflictNote = switchedOff ? Bilingual{QStringLiteral(" "), QStringLiteral(" ")} + *switchedOff : Bilingual{};
    // The box the rule cleared says why, until the user ticks it again.
    if (switchedOff)
        InterfaceLanguage::setToolTip(heaterWasOn && !s.nagrzewnicaW ? m_ui.CheckBoxNagrzewnicaW : m_ui.CheckboxGWC, switchedOff);
    m_status.working(savingText + m_conflictNote);
    m_saver.save(m_session.login, record.record);
    emit userChoicePending(true);
    return true;
}

void SettingsTab::setSaveControlsEnabled(bool enabled)
{
    m_ui.ComboRekuMode->setEnabled(enabled);
    m_ui.GroupBox1->setEnabled(enabled);
}

void SettingsTab::showSaveStarted()
{
    // show() ends the status line's working state, so an outcome that follows is shown at once,
    // not held back for the minimum time.
    m_status.show(QStringLiteral("..."));
}

void SettingsTab::showSaveFinished(SaveOutcome outcome)
{
    // A replaced save gets no outcome text, and the choice stays pending for the save that took
    // its place.
    if (outcome == SaveOutcome::Replaced) { // a newer save carries the user's choice
        if (m_saver.savesInFlight() == 0)
            setSaveControlsEnabled(true);
        return;
    }
    const Bilingual& text = outcome == SaveOutcome::Matched    ? storedText
                            : outcome == SaveOutcome::TimedOut ? timedOutText
                                                               : failedText;
    // The output rule's side effect stays said with the outcome (and with the unit's answer after it).
    m_status.outcome(text + (outcome == SaveOutcome::Matched ? m_conflictNote : Bilingual{}));
    // After Matched the note is kept for showUnitAnswer(), which says it once more and then clears
    // it.
    if (outcome != SaveOutcome::Matched)
        m_conflictNote = {};
    // With two saves under way, the first to finish leaves the controls disabled and the last one
    // releases them. After Matched the choice stays pending even then, because the unit has yet to
    // answer.
    if (m_saver.savesInFlight() == 0) {
        setSaveControlsEnabled(true);
        if (outcome != SaveOutcome::Matched)
            emit userChoicePending(false); // nothing waits for the unit: show what it reports
    }
}

// If a newer save is in flight by now, the choice stays pending, and that save's own result
// settles it.
void SettingsTab::showUnitAnswer(bool took)
{
    m_status.outcome((took ? takenText : notTakenText) + m_conflictNote);
    m_conflictNote = {};
    // Taken, or not within the watch: from now on the lists show what the unit reports.
    if (m_saver.savesInFlight() == 0)
        emit userChoicePending(false);
}

void SettingsTab::saveSettings()
{
    m_poll.setEnabled(false);
    UnitSettings s = m_form.readSettingsTab();
    const QStringList messages = Schedule::ValidateScheduleAndResolveConflicts(s.schedule);
    m_form.showScheduleActive(s);
    for (const QString& m : messages)
        MessageBox::information(m_ui.TabItem2->window(), m);
    sendSettings();
    m_poll.setEnabled(true);
}

void SettingsTab::resetFilter()
{
    if (!requireLogin())
        return;
    // Not to be undone from here: asked first.
    if (!MessageBox::question(m_ui.TabItem2->window(), Bilingual{QStringLiteral("Filtry"), QStringLiteral("Filters")}.in(m_session.language),
                              Bilingual{QStringLiteral("Wyzerować licznik zużycia filtrów? Zrób to po wymianie filtrów: centrala zacznie "
                                                       "liczyć od 100 %."),
                                        QStringLiteral("Reset the filter wear counter? Do it after changing the filters: the unit starts "
                                                       "counting from 100 % again.")}
                                  .in(m_session.language)))
        return;
    m_status.working(Bilingual{QStringLiteral("Resetowanie Filtrow ......."), QStringLiteral("Resetowanie Filtrow .......")});
    // Disabled until showFilterResetFinished(), so the button cannot start a second reset while
    // one is under way.
    m_ui.Button3->setEnabled(false);
    m_saver.resetFilter(m_session.login);
}

void SettingsTab::showFilterResetFinished(FilterResetOutcome outcome)
{
    m_ui.Button3->setEnabled(true);
    switch (outcome) {
    case FilterResetOutcome::Stored:
        m_status.outcome(Bilingual{QStringLiteral("Wykonano."), QStringLiteral("Wykonano.")});
        break;
    case FilterResetOutcome::TakenByUnit:
        m_status.outcome(Bilingual{QStringLiteral("Wykonano. Centrala wyzerowała licznik filtrów."),
                                   QStringLiteral("Wykonano. The unit has reset its filter counter.")});
        break;
    case FilterResetOutcome::Unknown:
        m_status.outcome(Bilingual{QStringLiteral("Połączenie zerwało się w trakcie: nie wiadomo, czy reset filtrów dotarł do centrali. "
                                                  "Nie wysłano go ponownie; sprawdź wskazanie filtrów po następnym raporcie."),
                                   QStringLiteral("The connection broke meanwhile: it is not known whether the filter reset reached the "
                                                  "unit. It was not sent again; check the filter reading after the next report.")});
        break;
    case FilterResetOutcome::Failed:
        m_status.outcome(failedText);
        break;
    }
}
