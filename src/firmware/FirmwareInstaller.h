#pragma once

#include "firmware/ImageTransfer.h"

#include <QObject>

class DeviceLink;

// Runs one firmware image transfer at a time on the device link's worker and hands its steps to
// the window as they happen.
class FirmwareInstaller : public QObject
{
    Q_OBJECT
public:
    // `publisherKey`: the key every image's signature must verify against before it is sent.
    FirmwareInstaller(DeviceLink& device, QString publisherKey, QObject* parent = nullptr);
    void setTiming(ImageTransfer::Timing timing) { m_timing = timing; }

    // False when the file does not exist (then nothing starts) — checked on the worker, answered
    // by `checked`. Otherwise the transfer follows.
    void checkExists(const QString& path);
    // The whole transfer (SendHexFileInChunks); false when one is under way.
    bool install(const QString& path);
    bool isRunning() const { return m_running; }

signals:
    void checked(const QString& path, bool exists);
    void event(const ImageTransfer::Event& event);
    void finished(ImageTransfer::Outcome outcome);

private:
    DeviceLink& m_device;
    QString m_publisherKey;
    ImageTransfer::Timing m_timing;
    bool m_running = false;
};
