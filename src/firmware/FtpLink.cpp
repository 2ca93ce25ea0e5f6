#include "firmware/FtpLink.h"

FtpLink::FtpLink(FtpEndpoint endpoint, QObject* parent) : QObject(parent), m_endpoint(std::move(endpoint)) {}

FtpLink::~FtpLink()
{
    m_worker.interrupt(); // a running transfer aborts at its next progress call
    m_worker.runAndWait([this] { m_session.reset(); });
}

FtpSession& FtpLink::session()
{
    if (!m_session)
        m_session = std::make_unique<FtpSession>(m_endpoint);
    return *m_session;
}
