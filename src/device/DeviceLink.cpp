#include "device/DeviceLink.h"

DeviceLink::DeviceLink(DeviceEndpoint endpoint, QObject* parent) : QObject(parent), m_endpoint(std::move(endpoint)) {}

DeviceLink::DeviceLink(DeviceEndpoint endpoint, const DeviceClient::Timing& timing, QObject* parent)
    : DeviceLink(std::move(endpoint), parent)
{
    m_client.timing = timing; // before the worker has run anything
}

DeviceLink::~DeviceLink()
{
    m_worker.interrupt();
    // The socket must be closed on the thread that opened it.
    m_worker.runAndWait([this] { m_client.release(); });
}
