#pragma once

#include "base/Bilingual.h"

#include <QObject>

namespace Ui { class MainWindow; }
class DatabaseLink;
class ParameterSaver;
class PollCycle;
class SettingsForm;
class StatusLine;
struct SessionState;
enum class SaveOutcome;
enum class FilterResetOutcome;

// Sending the unit's settings: the settings tab's "Zapisz" with its schedule check, the filter
// reset, the settings the unit reported, and the user-change mark that tells a change the user
// made from one the poll made.
class SettingsTab : public QObject
{
    Q_OBJECT
public:
    SettingsTab(Ui::MainWindow& ui, SettingsForm& form, StatusLine& status, const SessionState& session, DatabaseLink& db,
                ParameterSaver& saver, PollCycle& poll, QObject* parent = nullptr);

    // Loads the parameter record the unit reported into the form. Until it has come, "Zapisz" and
    // the filter reset wait: what the form holds is nobody's settings yet.
    void loadReportedSettings();
    // Logged out: the form holds this account's settings (and edits) no more.
    void forgetAccount();

    // Builds the written record from the form and starts
    // storing it; false when nothing was started (a field is not a number, nobody is logged in).
    bool sendSettings();

signals:
    // A change the user sent waits for the unit (true) or the unit has it, or it never left (false).
    void userChoicePending(bool pending);

private:
    void saveSettings();
    void resetFilter();
    bool requireLogin();
    void setSaveControlsEnabled(bool enabled);
    void showSaveStarted();
    void showSaveFinished(SaveOutcome outcome);
    void showUnitAnswer(bool took);
    void showFilterResetFinished(FilterResetOutcome outcome);

    Ui::MainWindow& m_ui;
    SettingsForm& m_form;
    StatusLine& m_status;
    const SessionState& m_session;
    DatabaseLink& m_db;
    ParameterSaver& m_saver;
    PollCycle& m_poll;
    Bilingual m_conflictNote; // an output the last save had to switch off, said with its outcome
};
