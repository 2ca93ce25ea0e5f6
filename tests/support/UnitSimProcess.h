#pragma once

#include <QProcess>
#include <QStringList>

// unit-sim as a child process of a test, reporting for one login to the test database.
class UnitSimProcess
{
public:
    UnitSimProcess(const QString& login, int intervalMs, const QStringList& extraArgs = {});
    ~UnitSimProcess();

    bool waitForReports(int count, int timeoutMs = 10000);
    void command(const QString& line);
    int reports() const { return m_reports; }
    QString output() const { return m_output; }

private:
    void readOutput();

    QProcess m_process;
    QString m_output;
    QString m_pending;
    int m_reports = 0;
};
