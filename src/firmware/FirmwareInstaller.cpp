#include "firmware/FirmwareInstaller.h"

#include <QFileInfo>

FirmwareInstaller::FirmwareInstaller(DeviceLink& device, QString publisherKey, QObject* parent)
    : QObject(parent), m_device(device), m_publisherKey(std::move(publisherKey))
{
}

void FirmwareInstaller::checkExists(const QString& path)
{
    m_device.post(
        this, [path](DeviceClient&, const DeviceStatus&) { return QFileInfo(path).isFile(); },
        [this, path](bool exists) { emit checked(path, exists); });
}

bool FirmwareInstaller::install(const QString& path, ImageTransfer::Running running)
{
    if (m_running)
        return false;
    m_running = true;
    // Every step reaches the window queued, in the order it happened.
    const std::function<void(ImageTransfer::Event)> emitEvent =
        m_device.relay<ImageTransfer::Event>(this, [this](const ImageTransfer::Event& e) { emit step(e); });
    m_device.post(
        this,
        [path, key = m_publisherKey, emitEvent, running, timing = m_timing](DeviceClient& client, const DeviceStatus& status) {
            return ImageTransfer::run(client, path, key, status, emitEvent, running, timing);
        },
        [this](ImageTransfer::Outcome outcome) {
            m_running = false;
            emit finished(outcome);
        });
    return true;
}
