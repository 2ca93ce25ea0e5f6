#include "device/DeviceLink.h"

DeviceLink::DeviceLink(DeviceEndpoint endpoint, QObject* parent) : QObject(parent), m_endpoint(std::move(endpoint)) {}

DeviceLink::~DeviceLink()
{
    m_worker.interrupt();
    // The socket must be closed on the thread that opened it.
    m_worker.runAndWait([this] { m_client.release(); });
}
