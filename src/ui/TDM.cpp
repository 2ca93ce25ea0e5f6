/*
 * Builds the database and device links first, then the poll and the saver on top of the database
 * link, and looks up the host's Wi-Fi name on a worker thread.
 */
#include "ui/TDM.h"

#include "app/PollCycle.h"
#include "cloud/DatabaseLink.h"
#include "device/DeviceLink.h"
#include "device/WifiSsid.h"
#include "unit/ParameterSaver.h"
#include "ui/VantorelApp.h"

#include <QFutureWatcher>
#include <QtConcurrent>

TDM::TDM(AppContext& app, QObject* parent)
    : QObject(parent), m_app(app), m_db(std::make_unique<DatabaseLink>(app.config.database)),
      m_device(std::make_unique<DeviceLink>(app.config.device))
{
    m_poll = new PollCycle(*m_db, app.session, this);
    m_saver = new ParameterSaver(*m_db, this);
}

// As QObject children these two would otherwise be deleted in ~QObject, after the m_db member is
// already gone.
TDM::~TDM()
{
    // Before the link they post to.
    delete m_saver;
    m_saver = nullptr;
    delete m_poll;
    m_poll = nullptr;
}

void TDM::currentSsid(QObject* context, std::function<void(const QString&)> done)
{
    const WifiSsid::Source source{m_app.config.wifi.ssid, m_app.config.wifi.ssidFile};
    // With context as parent, the watcher dies with it and done is then not called.
    auto* watcher = new QFutureWatcher<QString>(context);
    connect(watcher, &QFutureWatcher<QString>::finished, context, [watcher, done = std::move(done)] {
        done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([source] { return WifiSsid::GetCurrentWiFiSSID(source); }));
}
