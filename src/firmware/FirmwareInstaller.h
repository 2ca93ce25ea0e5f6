#pragma once

#include "firmware/ImageTransfer.h"

#include <QObject>

class DeviceLink;

// Runs one firmware image transfer at a time on the device link's worker and hands its steps to
// the window as they happen. The steps travel through the link's worker, which outlives the
// transfer: the installer may go at any moment (the program closing) without a step reaching it.
class FirmwareInstaller : public QObject
{
    Q_OBJECT
public:
    // `publisherKey`: the key every image's signature must verify against before it is sent.
    FirmwareInstaller(DeviceLink& device, QString publisherKey, QObject* parent = nullptr);
    void setTiming(ImageTransfer::Timing timing) { m_timing = timing; }

    // Whether a file is there, asked on the worker and answered by `checked`; it starts nothing.
    void checkExists(const QString& path);
    // Starts the whole transfer of the image at `path`; false (and nothing starts) while one is
    // under way. Its steps come as `step`, its end as `finished`.
    bool install(const QString& path, ImageTransfer::Running running = {});
    bool isRunning() const { return m_running; }

signals:
    void checked(const QString& path, bool exists);
    void step(const ImageTransfer::Event& event);
    void finished(ImageTransfer::Outcome outcome);

private:
    DeviceLink& m_device;
    QString m_publisherKey;
    ImageTransfer::Timing m_timing;
    bool m_running = false;
};
