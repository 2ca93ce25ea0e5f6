#include "ui/VantorelApp.h"

#include "app/Settings.h"
#include "device/DeviceLink.h"
#include "ui/MessageBox.h"
#include "ui/TDM.h"
#include "ui/TForm1.h"
#include "ui/TFormLogin.h"
#include "ui/TFormNetworks.h"
#include "ui/TFormRegistering.h"
#include "ui/TFormUpdate.h"

#include <QTimer>
#include <QWidget>

Language AppContext::language() const
{
    return main ? main->language() : Language::Polish;
}

void AppContext::applyStyle(QWidget* window, const QString& name) const
{
    const Styles::Loaded style = Styles::load(stylesDir, name);
    if (style.sheet)
        window->setStyleSheet(*style.sheet);
    else
        MessageBox::information(window, style.message);
}

VantorelApp::VantorelApp(DeploymentConfig config, Settings& settings, SecretStore& secrets, const Clock& clock,
                         const QString& stylesDir)
{
    m_ctx.stylesDir = stylesDir;
    m_ctx.config = std::move(config);
    m_ctx.settings = &settings;
    m_ctx.secrets = &secrets;
    m_ctx.clock = &clock;
    settings.migrateSecrets(secrets);

    // The order matters: the main window's constructor must not need the data module.
    m_login = std::make_unique<TFormLogin>(m_ctx);
    m_ctx.login = m_login.get();
    m_main = std::make_unique<TForm1>(m_ctx);
    m_ctx.main = m_main.get();
    m_registering = std::make_unique<TFormRegistering>(m_ctx);
    m_ctx.registering = m_registering.get();
    m_dm = std::make_unique<TDM>(m_ctx);
    m_ctx.dm = m_dm.get();
    // What the device link says goes to the main window's status line, in the language of the moment.
    QObject::connect(&m_dm->Host_TCPClient(), &DeviceLink::status, m_main.get(),
                     [main = m_main.get()](const QString& pl, const QString& en) { main->setStatus(Bilingual{pl, en}.in(main->language())); });
    m_networks = std::make_unique<TFormNetworks>(m_ctx);
    m_ctx.networks = m_networks.get();
    m_update = std::make_unique<TFormUpdate>(m_ctx);
    m_ctx.update = m_update.get();
}

VantorelApp::~VantorelApp()
{
    // Windows first: they may still hold callbacks into the data module.
    m_update.reset();
    m_networks.reset();
    m_registering.reset();
    m_main.reset();
    m_login.reset();
    m_dm.reset();
}

void VantorelApp::start()
{
    m_login->show();
    if (!m_ctx.config.isComplete()) {
        const QString message = m_ctx.config.problemMessage();
        QTimer::singleShot(0, m_login.get(), [this, message] { MessageBox::information(m_login.get(), message); });
    }
}
