#include "ui/TDM.h"

#include "app/PollCycle.h"
#include "cloud/DatabaseLink.h"
#include "ui/VantorelApp.h"

TDM::TDM(AppContext& app, QObject* parent)
    : QObject(parent), m_db(std::make_unique<DatabaseLink>(app.config.database))
{
    m_poll = new PollCycle(*m_db, app.session, this);
}

TDM::~TDM()
{
    delete m_poll; // before the link it posts to
    m_poll = nullptr;
}
