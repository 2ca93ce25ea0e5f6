/*
 * Keeps the user's settings in a QSettings store, with one table giving each key its stored name,
 * type and default. Reads go through readWithDefault(), which also writes a missing value, so
 * reading can change the store; contains() looks without writing. set() converts to the table's
 * type and skips a value that is already there. Passwords found in the store are handed on to a
 * SecretStore by migrateSecrets().
 */
#include "app/Settings.h"

#include "app/SecretStore.h"

namespace {

struct Definition
{
    const char* name;
    QMetaType::Type type;
    QVariant defaultValue;
};

const Definition& definition(Settings::Key key)
{
    // Indexed by the numeric value of Key, so the rows must stand in the order of the enum:
    // Key::EStyle is 6 and takes the seventh row. A new key needs its row at the same position.
    static const Definition table[] = {
        {"RLogin", QMetaType::QString, QString()},
        {"Remail", QMetaType::QString, QString()},
        {"ROUTER_SSID", QMetaType::QString, QStringLiteral("SSID")},
        {"ROUTER_IP", QMetaType::QString, QStringLiteral("192.168.1.100")},
        {"Language", QMetaType::Int, 0},
        {"SERVER_NR", QMetaType::Int, 0},
        {"EStyle", QMetaType::Int, 1},
        {"EStyle_Name", QMetaType::QString, QStringLiteral("Dark")},
        {"InterfaceLanguage", QMetaType::Int, 0},
        {"CloseToTray", QMetaType::Int, 0},
        {"AlertOfflineMinutes", QMetaType::Int, 5},
        {"AlertServerMinutes", QMetaType::Int, 5},
        {"AlertFilterPercent", QMetaType::Int, 10},
        {"AlertFrostCelsius", QMetaType::Int, 5},
    };
    return table[static_cast<int>(key)];
}

} // namespace

namespace {

std::unique_ptr<QSettings> openNativeStore()
{
#ifdef Q_OS_WIN
    // The key itself: QSettings(NativeFormat, UserScope, "Vantorel") would write to its
    // "OrganizationDefaults" sub-key, where the values of earlier installations are not.
    return std::make_unique<QSettings>(Settings::registryKey(), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantorel"));
#endif
}

} // namespace

QString Settings::registryKey()
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\Vantorel");
}

Settings::Settings() : Settings(openNativeStore()) {}

Settings::Settings(std::unique_ptr<QSettings> store) : m_store(std::move(store)) {}

Settings::~Settings() = default;

QString Settings::name(Key key)
{
    return QString::fromLatin1(definition(key).name);
}

QVariant Settings::defaultValue(Key key)
{
    return definition(key).defaultValue;
}

QString Settings::name(Secret secret)
{
    return secret == Secret::RPassword ? QStringLiteral("RPassword") : QStringLiteral("ROUTER_PASSWORD");
}

QString Settings::defaultValue(Secret secret)
{
    return secret == Secret::RPassword ? QString() : QStringLiteral("********");
}

bool Settings::contains(Key key) const
{
    return m_store->contains(name(key));
}

Language Settings::chosenLanguage()
{
    // contains() has to come first: number() would write the default 0 for a missing key, and the
    // answer would be Polish from then on instead of English.
    return contains(Key::InterfaceLanguage) ? languageFromIndex(number(Key::InterfaceLanguage)) : Language::English;
}

QVariant Settings::readWithDefault(Key key)
{
    const Definition& def = definition(key);
    const QString n = name(key);
    if (!m_store->contains(n))
        m_store->setValue(n, def.defaultValue);
    QVariant v = m_store->value(n, def.defaultValue);
    // A stored value that does not convert, such as "abc" for a number, yields the default and
    // stays in the store as it is.
    if (!v.convert(QMetaType(def.type)))
        return def.defaultValue;
    return v;
}

QString Settings::text(Key key)
{
    return readWithDefault(key).toString();
}

int Settings::number(Key key)
{
    return readWithDefault(key).toInt();
}

void Settings::set(Key key, const QVariant& value)
{
    QVariant v = value;
    v.convert(QMetaType(definition(key).type));
    // The same value again writes nothing: the file is rewritten only for a change.
    const QString n = name(key);
    if (m_store->contains(n)) {
        // An INI file gives numbers back as text, so a stored "5" is converted to int before it is
        // compared with 5.
        QVariant stored = m_store->value(n);
        if (stored.convert(v.metaType()) && stored == v)
            return;
    }
    m_store->setValue(n, v);
}

void Settings::migrateSecrets(SecretStore& secrets)
{
    for (Secret s : {Secret::RPassword, Secret::RouterPassword}) {
        const QString n = name(s);
        if (!m_store->contains(n))
            continue;
        const QString clear = m_store->value(n).toString();
        // The clear copy is removed and synced before the secret store gets the value, so it does
        // not stay behind if that write fails. An empty password is removed too, but not passed
        // on.
        m_store->remove(n);
        m_store->sync();
        if (!clear.isEmpty())
            secrets.write(n, clear);
    }
}
