#pragma once

#include "base/Bilingual.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

class SecretStore;

// The user's local settings under "Software\Vantorel" (the registry on Windows, the native
// per-user store elsewhere). Each value has its name, type and default in one table; reading a
// missing value writes its default first. Passwords never go here: they live in the SecretStore.
class Settings
{
public:
    enum class Key {
        RLogin,
        Remail,
        RouterSsid,
        RouterIp,
        Language,
        ServerNr,
        EStyle,
        EStyleName,
        InterfaceLanguage, // 0 Polish, 1 English: the whole interface
        CloseToTray,       // 1: closing the main window keeps the program in the tray
        AlertOfflineMinutes,
        AlertServerMinutes,
        AlertFilterPercent,
        AlertFrostCelsius,
    };
    // Secrets, kept in the operating system's keychain.
    enum class Secret { RPassword, RouterPassword };

    // The native per-user store: on Windows the registry key registryKey() itself.
    Settings();
    static QString registryKey();
    // Any store, for tests (an INI file, say).
    explicit Settings(std::unique_ptr<QSettings> store);
    ~Settings();

    static QString name(Key key);
    static QVariant defaultValue(Key key);
    static QString name(Secret secret);
    static QString defaultValue(Secret secret);

    QString text(Key key);
    int number(Key key);
    void set(Key key, const QVariant& value);
    bool contains(Key key) const;
    // The language the user chose in the window; English where none was ever chosen (what the
    // programs without a window speak).
    Language chosenLanguage();

    // Moves a password that an older version left in the clear into `secrets` and removes it
    // from the settings.
    void migrateSecrets(SecretStore& secrets);

    QSettings& store() { return *m_store; }

private:
    QVariant readWithDefault(Key key);

    std::unique_ptr<QSettings> m_store;
};
