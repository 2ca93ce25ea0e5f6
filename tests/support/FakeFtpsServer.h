#pragma once

#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>


class QSslSocket;

// An FTP server on loopback that speaks explicit TLS (AUTH TLS, protected data channels, the test
// run's certificate) and can misbehave in ways a real server does not: announce one size and
// send more, or go away when a given file is asked for. One client at a time. It answers from a
// thread of its own, so a client that blocks the test's thread (libcurl on its way out) is still
// answered.
class FakeFtpsServer : public QObject
{
public:
    FakeFtpsServer();
    ~FakeFtpsServer() override;
    quint16 port() const;

    // Serves `content` as `name`; SIZE announces `announced` bytes (the content's size when < 0).
    void serve(const QString& name, const QByteArray& content, qint64 announced = -1);
    // The connection drops when the client asks for `name` (its size or the file).
    void dropOn(const QString& name);
    // What the client sent on the control channel, once it was encrypted.
    QStringList commands() const;

private:
    class Listener;
    void answer(const QByteArray& line);
    void reply(const QByteArray& text);
    void sendPendingFile();

    struct File
    {
        QByteArray content;
        qint64 announced = 0;
    };
    Listener* m_control;
    Listener* m_data;
    QThread* m_thread;
    QSslSocket* m_client = nullptr;
    QSslSocket* m_dataSocket = nullptr;
    QHash<QString, File> m_files;
    QString m_dropOn;
    QStringList m_commands;
    QByteArray m_pending;      // the file of the RETR under way
    bool m_retrieving = false;
    bool m_dataReady = false;  // the data channel is encrypted
    QSslCertificate m_certificate;
    QSslKey m_key;
};
