#pragma once

#include <QProcess>
#include <QStringList>

// unit-sim as a child process of a test, reporting for one login to the test database.
class UnitSimProcess
{
public:
    UnitSimProcess(const QString& login, int intervalMs, const QStringList& extraArgs = {});
    // Only the device link, on a free loopback port (see devicePort()).
    explicit UnitSimProcess(const QStringList& deviceArgs);
    ~UnitSimProcess();

    bool waitForReports(int count, int timeoutMs = 10000);
    bool waitForOutput(const QString& text, int timeoutMs = 10000);
    int devicePort() const { return m_devicePort; }
    static int freePort();
    void command(const QString& line);
    int reports() const { return m_reports; }
    QString output() const { return m_output; }

private:
    void start(const QStringList& args);
    void readOutput();

    QProcess m_process;
    QString m_output;
    QString m_pending;
    int m_reports = 0;
    int m_devicePort = 0;
};
