#pragma once

#include <QGroupBox>

class QLabel;
class QPushButton;
class SessionServices;
struct SessionState;

// The settings tab's support group: the program's version and "Save diagnostics…", which writes
// the file a support person asks for (a ZIP; written off the GUI thread).
class DiagnosticsBox : public QGroupBox
{
    Q_OBJECT
public:
    DiagnosticsBox(SessionServices& services, const SessionState& session, QWidget* parent = nullptr);

    // After each file written or failed: the result line shows what happened.
    QString resultText() const;

signals:
    void finished(bool written);

protected:
    void changeEvent(QEvent* event) override;

private:
    void save();
    void retranslate();
    void showResult();

    enum class Result { None, Writing, Written, Failed };
    Result m_resultKind = Result::None;
    QString m_resultDetail; // the path written, or why not

    SessionServices& m_services;
    const SessionState& m_session;
    QLabel* m_version = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_result = nullptr;
};
