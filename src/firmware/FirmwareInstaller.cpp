#include "firmware/FirmwareInstaller.h"

#include <QFileInfo>
#include <QPointer>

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

bool FirmwareInstaller::install(const QString& path)
{
    if (m_running)
        return false;
    m_running = true;
    QPointer<FirmwareInstaller> guard(this);
    // Every step reaches the window queued, in the order it happened.
    auto emitEvent = [guard](const ImageTransfer::Event& e) {
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, e] {
                if (guard)
                    emit guard->event(e);
            },
            Qt::QueuedConnection);
    };
    m_device.post(
        this,
        [path, key = m_publisherKey, emitEvent, timing = m_timing](DeviceClient& client, const DeviceStatus& status) {
            return ImageTransfer::run(client, path, key, status, emitEvent, timing);
        },
        [this](ImageTransfer::Outcome outcome) {
            m_running = false;
            emit finished(outcome);
        });
    return true;
}
