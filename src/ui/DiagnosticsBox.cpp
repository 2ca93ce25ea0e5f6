/*
 * Builds the support group and runs the saving of a diagnostics file from the button to the result
 * line. save asks for a path, takes a snapshot and hands both to SessionServices, whose callback
 * records the outcome. The outcome is kept as a kind and a detail, not as finished text, so
 * showResult can word it again when the language changes. The button is off from the start of a
 * write to its callback, so one box has one write at a time.
 */
#include "ui/DiagnosticsBox.h"

#include "app/SessionServices.h"
#include "app/SessionState.h"
#include "ui/FileDialog.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

DiagnosticsBox::DiagnosticsBox(SessionServices& services, const SessionState& session, QWidget* parent)
    : QGroupBox(parent), m_services(services), m_session(session)
{
    setObjectName(QStringLiteral("GroupBoxDiagnostics"));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("LabelDiagnosticsVersion"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("ButtonSaveDiagnostics"));
    row->addWidget(m_version);
    row->addStretch();
    row->addWidget(m_save);
    column->addLayout(row);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("LabelDiagnosticsResult"));
    m_result->setWordWrap(true);
    // Selectable, so the path or the error can be copied out of the line.
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_result->hide();
    column->addWidget(m_result);
    // Sets the first texts; through showResult it also keeps the result line hidden while there is
    // no result.
    retranslate();
    connect(m_save, &QPushButton::clicked, this, &DiagnosticsBox::save);
}

QString DiagnosticsBox::resultText() const
{
    return m_result->text();
}

void DiagnosticsBox::save()
{
    // The local time in the name keeps files saved in different seconds apart, and names in this
    // form sort by time.
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("vantorel-diagnostics-%1.zip")
                                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QString path = FileDialog::saveFile(window(), tr("Zapisz diagnostykę"), suggested, tr("Archiwum ZIP (*.zip)"));
    // Cancelled: the button and the result line of an earlier save stay as they were.
    if (path.isEmpty())
        return;
    // "report" becomes "report.zip", while "report.ZIP" is kept, as the comparison ignores case.
    if (!path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        path += QStringLiteral(".zip");
    m_save->setEnabled(false);
    m_resultKind = Result::Writing;
    showResult();
    // Logged out, the session's lastLogin stands in, so the snapshot can still be taken for an
    // account.
    const QString account = m_session.isLoginOk ? m_session.login : m_session.lastLogin;
    // An empty error means success. The detail is set before showResult, which puts it into the
    // text, and finished is emitted last, when resultText() already gives the new line.
    SessionServices::writeDiagnostics(m_services.diagnosticsSnapshot(account), path, this, [this, path](const QString& error) {
        m_save->setEnabled(true);
        m_resultKind = error.isEmpty() ? Result::Written : Result::Failed;
        m_resultDetail = error.isEmpty() ? QDir::toNativeSeparators(path) : error;
        showResult();
        emit finished(error.isEmpty());
    });
}

// Writing uses no detail, so one left from an earlier save is not shown. The error of a failed
// save is shown as it came; only the sentence around it is translated.
void DiagnosticsBox::showResult()
{
    m_result->setVisible(m_resultKind != Result::None);
    switch (m_resultKind) {
    case Result::None:
        break;
    case Result::Writing:
        m_result->setText(tr("Zapisuję diagnostykę…"));
        break;
    case Result::Written:
        m_result->setText(tr("Diagnostyka zapisana: %1. Hasła i klucze zastąpiono; plik można wysłać serwisowi.").arg(m_resultDetail));
        break;
    case Result::Failed:
        m_result->setText(tr("Nie zapisano diagnostyki: %1").arg(m_resultDetail));
        break;
    }
}

void DiagnosticsBox::retranslate()
{
    setTitle(tr("Pomoc techniczna"));
    m_version->setText(tr("Wersja programu %1").arg(SessionState::softwareVersion));
    m_save->setText(tr("Zapisz diagnostykę…"));
    m_save->setToolTip(tr("Zapisuje plik ZIP dla serwisu: wersje, konfigurację bez haseł, dziennik tego uruchomienia, "
                          "ostatnie odczyty centrali i stan połączenia z serwerem."));
    showResult();
}

void DiagnosticsBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QGroupBox::changeEvent(event);
}
