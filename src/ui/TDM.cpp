#include "ui/TDM.h"

#include "app/PollCycle.h"
#include "cloud/DatabaseLink.h"
#include "unit/ParameterSaver.h"
#include "ui/VantorelApp.h"

TDM::TDM(AppContext& app, QObject* parent)
    : QObject(parent), m_db(std::make_unique<DatabaseLink>(app.config.database))
{
    m_poll = new PollCycle(*m_db, app.session, this);
    m_saver = new ParameterSaver(*m_db, this);
}

TDM::~TDM()
{
    // Before the link they post to.
    delete m_saver;
    m_saver = nullptr;
    delete m_poll;
    m_poll = nullptr;
}
