/*
 * Checks what the program keeps on disk and in secret stores: user settings with their defaults,
 * the deployment file with its database, FTP and encryption keys, and password hashes. Nearly all
 * cases work on real files in one temporary directory that lives as long as the test object, so a
 * case picks its own file name unless it means to replace a file. The deployment cases write an
 * ini text, load it and compare three results: the parsed fields, the problems and the warnings.
 * Some cases also change environment variables of the whole process, so their order matters.
 */
#include "base/DeploymentConfig.h"
#include "app/PasswordHash.h"
#include "app/SecretStore.h"
#include "app/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QTest>

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data fills the table of rows for the slot of the same name without it.
class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The caller gets sole ownership and hands it to Settings. An ini file in the temporary
    // directory keeps these cases away from the real settings of whoever runs them.
    std::unique_ptr<QSettings> iniStore(const QString& name)
    {
        return std::make_unique<QSettings>(m_dir.filePath(name), QSettings::IniFormat);
    }

    // Puts the bytes down exactly as given: without the Text flag no line end is translated, which
    // the CR and CR LF rows depend on. WriteOnly also empties an existing file, so a name can be
    // used again. The file is closed when f goes out of scope, before the caller loads the
    // returned path.
    QString writeFile(const QString& name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }

private slots:
    // The getters have a side effect: asking for a key that is not stored returns its default and
    // also stores it.
    void readingWritesEveryDefault()
    {
        Settings s(iniStore(QStringLiteral("first.ini")));
        QCOMPARE(s.number(Settings::Key::EStyle), 1);
        QCOMPARE(s.text(Settings::Key::EStyleName), QStringLiteral("Dark"));
        QCOMPARE(s.text(Settings::Key::RLogin), QString());
        QCOMPARE(s.text(Settings::Key::Remail), QString());
        QCOMPARE(s.text(Settings::Key::RouterSsid), QStringLiteral("SSID"));
        QCOMPARE(s.text(Settings::Key::RouterIp), QStringLiteral("192.168.1.100"));
        QCOMPARE(s.number(Settings::Key::Language), 0);
        QCOMPARE(s.number(Settings::Key::ServerNr), 0);
        // QSettings may hold changes back for a while; sync() writes them to the file now.
        s.store().sync();

        // A second QSettings looks the values up by their literal names, so this also pins the
        // spelling of the keys in the file, which the enum hides.
        QSettings file(m_dir.filePath(QStringLiteral("first.ini")), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("ROUTER_SSID")).toString(), QStringLiteral("SSID"));
        QCOMPARE(file.value(QStringLiteral("EStyle")).toInt(), 1);
        // The default login is empty, and value() gives an empty string for an absent key too;
        // only contains() shows that the key was really written.
        QVERIFY(file.contains(QStringLiteral("RLogin")));
        // Secrets are the exception to the rule above: neither password may appear in the file,
        // not even as a default.
        QVERIFY(!file.contains(QStringLiteral("RPassword")));
        QVERIFY(!file.contains(QStringLiteral("ROUTER_PASSWORD")));
        QCOMPARE(Settings::defaultValue(Settings::Secret::RouterPassword), QStringLiteral("********"));
    }

    void storedValuesWin()
    {
        Settings s(iniStore(QStringLiteral("stored.ini")));
        // The default of ServerNr is 0, so reading back 1 shows that the stored value is used and
        // not replaced by the default.
        s.set(Settings::Key::ServerNr, 1);
        s.set(Settings::Key::EStyleName, QStringLiteral("Ocean"));
        QCOMPARE(s.number(Settings::Key::ServerNr), 1);
        QCOMPARE(s.text(Settings::Key::EStyleName), QStringLiteral("Ocean"));
    }

    // An older version kept passwords in the clear: they move to the keychain and leave the file.
    void clearPasswordsMoveToTheKeychain()
    {
        auto store = iniStore(QStringLiteral("legacy.ini"));
        // The old entries go in by their literal names before Settings takes the store, because
        // after the move below the local pointer is null.
        store->setValue(QStringLiteral("RPassword"), QStringLiteral("hunter2"));
        store->setValue(QStringLiteral("ROUTER_PASSWORD"), QStringLiteral("wifi pw"));
        Settings s(std::move(store));
        // Keeps the secrets in memory, so the real keychain is not touched and the test can look
        // at what was moved.
        MemorySecretStore secrets;
        s.migrateSecrets(secrets);
        QCOMPARE(secrets.values().value(QStringLiteral("RPassword")), QStringLiteral("hunter2"));
        QCOMPARE(secrets.values().value(QStringLiteral("ROUTER_PASSWORD")), QStringLiteral("wifi pw"));
        QSettings file(m_dir.filePath(QStringLiteral("legacy.ini")), QSettings::IniFormat);
        QVERIFY(!file.contains(QStringLiteral("RPassword")));
        QVERIFY(!file.contains(QStringLiteral("ROUTER_PASSWORD")));
    }

    void deploymentConfig_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem"); // empty: complete
        QTest::newRow("complete") << QByteArray("[database]\nhost=127.0.0.1\nname=db\nuser=u\npassword=p\n") << QString();
        QTest::newRow("Windows line ends") << QByteArray("[database]\r\nhost=127.0.0.1\r\nname=db\r\nuser=u\r\npassword=p\r\n") << QString();
        // A lone CR must end a line as well; otherwise the whole text would be one line and no key
        // would be found.
        QTest::newRow("old Mac line ends") << QByteArray("[database]\rhost=127.0.0.1\rname=db\ruser=u\rpassword=p\r") << QString();
        QTest::newRow("no password") << QByteArray("[database]\nhost=127.0.0.1\nname=db\nuser=u\n")
                                     << QStringLiteral("database/password is missing");
        // The host under [ftp] must not count for the database: a key belongs to the section it
        // stands in.
        QTest::newRow("no database section") << QByteArray("[ftp]\nhost=127.0.0.1\n") << QStringLiteral("database/host is missing");
        // 70000 is above 65535, the highest TCP port.
        QTest::newRow("bad port") << QByteArray("[database]\nhost=h\nport=70000\nname=db\nuser=u\npassword=p\n")
                                  << QStringLiteral("database/port is not a port number");
    }
    void deploymentConfig()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        // Naming the file after the row gives each row its own path, which the message is later
        // checked for.
        const QString path = writeFile(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".ini"), text);
        const DeploymentConfig cfg = DeploymentConfig::load(path);
        if (problem.isEmpty()) {
            QVERIFY2(cfg.isComplete(), qPrintable(cfg.problemMessage()));
            // None of the complete rows has a port key, so these are the defaults for the database
            // and the device.
            QCOMPARE(cfg.database.port, 3306);
            QCOMPARE(cfg.device.port, 80);
            QCOMPARE(cfg.problemMessage(), QString());
        } else {
            QVERIFY(!cfg.isComplete());
            // Only a part is compared, because the message also carries the path of the file.
            QVERIFY2(cfg.problemMessage().contains(problem), qPrintable(cfg.problemMessage()));
            QVERIFY(cfg.problemMessage().contains(path));
        }
    }

    // [database] host= names one server or a cluster's, in the order the link tries them.
    void databaseServers_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("servers"); // "host:port ..." as read; empty: refused
        QTest::newRow("one, the port key's") << "db.example" << "db.example:3307";
        QTest::newRow("one with its port") << "10.0.0.5:3310" << "10.0.0.5:3310";
        // A member without its own port takes the port key, 3307 here, so n3 becomes n3:3307.
        // Spaces after a comma are dropped.
        QTest::newRow("three") << "n1:3311, n2:3312,n3" << "n1:3311 n2:3312 n3:3307";
        // Brackets set an IPv6 address apart from its port. Without them the colons belong to the
        // address, so ::1 is a host with no port of its own and gets 3307.
        QTest::newRow("IPv6") << "[::1]:3311, ::1" << "::1:3311 ::1:3307";
        // One bad member refuses the value as a whole, even though n1 and n2 could be read.
        QTest::newRow("empty member") << "n1:3311,,n2" << "";
        QTest::newRow("port not a number") << "n1:33x1, n2" << "";
        QTest::newRow("port out of range") << "n1:70000" << "";
    }
    void databaseServers()
    {
        QFETCH(QString, host);
        QFETCH(QString, servers);
        // Every row writes the same file again; the new text replaces the old one completely.
        const QString path = writeFile(QStringLiteral("servers.ini"),
                                       QStringLiteral("[database]\nhost=%1\nport=3307\nname=db\nuser=u\npassword=p\n").arg(host).toUtf8());
        const DeploymentConfig cfg = DeploymentConfig::load(path);
        if (servers.isEmpty()) {
            QVERIFY2(cfg.problemMessage().contains(QLatin1String("is not a server")), qPrintable(cfg.problemMessage()));
            return;
        }
        QVERIFY2(cfg.isComplete(), qPrintable(cfg.problemMessage()));
        QStringList read;
        for (const DatabaseNode& n : cfg.database.servers())
            read << n.host + u':' + QString::number(n.port);
        QCOMPARE(read.join(u' '), servers);
        // The first server is also the endpoint's own host and port (messages, the probe).
        QCOMPARE(cfg.database.host + u':' + QString::number(cfg.database.port), read.constFirst());
    }

    // Values are the text written in the file: no list, escape or comment handling inside them.
    void configValuesAreReadAsWritten()
    {
        // The \\n in the password is a backslash and an n in the file, not a line end. Comment and
        // section lines count too, which makes the broken line number 9.
        const QString path = writeFile(QStringLiteral("raw.ini"),
                                       QByteArray("; the servers\n[database]\nhost=127.0.0.1\nname=db\nuser=u\n"
                                                  "password=a,b;c\\n\"d\"\n[ftp]\npassword= x;y \nthis line is broken\n"));
        // Access for the owner only, whatever the umask is: a file readable by others adds a
        // warning and would upset the exact count of two below.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const DeploymentConfig cfg = DeploymentConfig::load(path);
        QCOMPARE(cfg.database.password, QStringLiteral("a,b;c\\n\"d\""));
        QCOMPARE(cfg.ftp.password, QStringLiteral("x;y"));
        // The list is compared whole, so an [ftp] section holding only a password raises no
        // problem of its own.
        QCOMPARE(cfg.problems, QStringList{QStringLiteral("line 9 is not key=value")});
        QVERIFY(cfg.problemMessage().contains(QLatin1String("line 9")));
        // That the file sets no encryption (an older file): the link may be in clear; and that the
        // FTP password had spaces that were not taken.
        QCOMPARE(cfg.warnings.size(), 2);
        QVERIFY(cfg.warnings.join(u'|').contains(QLatin1String("[database] tls is not set")));
        QVERIFY(cfg.warnings.join(u'|').contains(QLatin1String("ftp/password has spaces at its start or end")));
        // Readable by everyone: said.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QVERIFY(DeploymentConfig::load(path).warnings.join(u' ').contains(QLatin1String("can be read by other users")));
    }

    // A password with spaces at its ends: in double quotes it is taken exactly; without, the spaces
    // go and that is said.
    void passwordsWithOuterSpaces_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("warned");
        QTest::newRow("quoted") << QByteArray("password=\"  p q  \"") << QStringLiteral("  p q  ") << false;
        // Spaces outside the quotes are dropped without a warning, since the quotes already say
        // exactly what the password is.
        QTest::newRow("quoted, spaced from the key") << QByteArray("password = \" p \" ") << QStringLiteral(" p ") << false;
        QTest::newRow("unquoted") << QByteArray("password=  p q  ") << QStringLiteral("p q") << true;
        QTest::newRow("plain") << QByteArray("password=p q") << QStringLiteral("p q") << false;
        // Quotes count as delimiters only when they enclose the value; here the value starts with
        // a, so both stay part of the password.
        QTest::newRow("a quote inside") << QByteArray("password=a\"b\"") << QStringLiteral("a\"b\"") << false;
        // With the line feed added by the test this line ends in CR LF. The CR must neither join
        // the password nor count as an outer space.
        QTest::newRow("line ends in CR LF") << QByteArray("password=pq\r") << QStringLiteral("pq") << false;
    }
    void passwordsWithOuterSpaces()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, password);
        QFETCH(bool, warned);
        const QString path = writeFile(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral(".ini"),
                                       "[database]\nhost=h\nname=db\nuser=u\ntls=required\n" + line + "\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const DeploymentConfig cfg = DeploymentConfig::load(path);
        QCOMPARE(cfg.database.password, password);
        // Compared in both directions: rows that expect no warning fail if one appears.
        QCOMPARE(cfg.warnings.join(u'|').contains(QLatin1String("database/password has spaces")), warned);
    }

    // Encryption of the two links: required, also what a file without the key and the older word
    // "preferred" mean (both said at start), off (said too); anything else is a problem, as is a CA
    // file that is not there.
    void tlsSettings_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("database");  // TlsMode
        QTest::addColumn<int>("ftp");
        QTest::addColumn<QString>("said");   // a problem or a warning that must be there
        // The lines are put after the [database] keys, so a tls before this block belongs to the
        // database and one after it to FTP.
        const QByteArray ftp = "[ftp]\nhost=f\nuser=u\npassword=p\n";
        QTest::newRow("both required") << QByteArray("tls=required\n" + ftp + "tls=required\n") << int(TlsMode::Required)
                                       << int(TlsMode::Required) << QString();
        QTest::newRow("no key") << QByteArray(ftp) << int(TlsMode::Required) << int(TlsMode::Required)
                                << QStringLiteral("[ftp] tls is not set: the link to the server is encrypted");
        QTest::newRow("preferred") << QByteArray("tls=required\n" + ftp + "tls=preferred\n") << int(TlsMode::Required)
                                   << int(TlsMode::Required) << QStringLiteral("[ftp] tls=preferred is taken as tls=required");
        QTest::newRow("off") << QByteArray("tls=off\n" + ftp + "tls=required\n") << int(TlsMode::Off) << int(TlsMode::Required)
                             << QStringLiteral("[database] tls=off: the link to the server is in clear");
        // An unknown word is reported and the mode stays Required, so a typing mistake does not
        // turn encryption off.
        QTest::newRow("unknown word") << QByteArray("tls=yes\n" + ftp + "tls=required\n") << int(TlsMode::Required)
                                      << int(TlsMode::Required) << QStringLiteral("database/tls is neither");
        QTest::newRow("missing CA file") << QByteArray("tls=required\nca=/nonexistent/ca.pem\n" + ftp + "tls=required\n")
                                         << int(TlsMode::Required) << int(TlsMode::Required)
                                         << QStringLiteral("database/ca names a file that cannot be read");
    }
    void tlsSettings()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, database);
        QFETCH(int, ftp);
        QFETCH(QString, said);
        const QString path = writeFile(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".ini"),
                                       "[database]\nhost=h\nname=db\nuser=u\npassword=p\n" + lines);
        // The first row expects nothing to be said at all, so the warning about other readers must
        // not arise here.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const DeploymentConfig cfg = DeploymentConfig::load(path);
        QCOMPARE(int(cfg.database.tls), database);
        QCOMPARE(int(cfg.ftp.tls), ftp);
        const QString all = (cfg.problems + cfg.warnings).join(u'\n');
        if (said.isEmpty())
            QCOMPARE(all, QString());
        else
            QVERIFY2(all.contains(said), qPrintable(all));
    }

    // On Windows the settings are the values directly in this key (where earlier installations
    // wrote them), not in a sub-key of it.
    // The store the program opens is where earlier installations kept their values: on Windows the
    // key itself (not a sub-key of it), elsewhere the user's Vantorel.conf.
    void nativeStoreIsWhereEarlierInstallationsWrote()
    {
        Settings settings;
#ifdef Q_OS_WIN
        QCOMPARE(settings.store().fileName(), QStringLiteral("\\") + Settings::registryKey());
#else
        // The expected path is built from XDG_CONFIG_HOME, so the environment must set it before
        // the run. This case also has to stay ahead of noConfigFileAnywhere(), which unsets that
        // variable at its end.
        QCOMPARE(settings.store().fileName(), QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Vantorel.conf")));
#endif
    }

    void missingConfigFile()
    {
        const DeploymentConfig cfg = DeploymentConfig::load(m_dir.filePath(QStringLiteral("absent.ini")));
        QVERIFY(!cfg.isComplete());
        QVERIFY(cfg.problemMessage().contains(QLatin1String("does not exist")));
    }

    // No file in any of the places looked in: the message names every one, in the user's language.
    void noConfigFileAnywhere()
    {
        // None of these directories is ever created, so no configuration can be found in them.
        // XDG_CONFIG_DIRS is a list separated by colons, which gives two places.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("user")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", (m_dir.filePath(QStringLiteral("etc1")) + u':' + m_dir.filePath(QStringLiteral("etc2"))).toUtf8());
        qunsetenv("VANTOREL_CONFIG");
        const QStringList places = DeploymentConfig::searchPaths();
        QCOMPARE(places.size(), 4); // the user's, the computer's two, beside the program
        const DeploymentConfig cfg = DeploymentConfig::load();
        // With nothing found, the path falls back to the first place searched.
        QCOMPARE(cfg.path, places.first());
        for (const Language language : {Language::Polish, Language::English}) {
            const QString message = cfg.problemMessage(language);
            for (const QString& place : places)
                QVERIFY2(message.contains(QDir::toNativeSeparators(place)), qPrintable(message));
        }
        QVERIFY(cfg.problemMessage(Language::Polish).startsWith(QLatin1String("Nie znaleziono")));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }

    // No keychain service on the session bus: a password that cannot be remembered is told, with
    // a reason a user can act on, not left to be found missing at the next start.
    void keychainRefusalIsTold()
    {
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Points the session bus at a socket that does not exist. This happens before the store is
        // made, so that its write finds no service and the secret reaches no real keychain.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath(QStringLiteral("no-bus")).toUtf8());
        KeychainSecretStore store;
        std::optional<Bilingual> told;
        // Registered before the write, so the refusal cannot be missed. The callback fills told by
        // reference, and told stays empty until then.
        store.onWriteRefused([&told](const Bilingual& reason) { told = reason; });
        store.write(QStringLiteral("probe"), QStringLiteral("secret"));
        // The refusal may come later through the event loop, which this macro keeps running for up
        // to 30 seconds while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(told.has_value(), 30000);
        QVERIFY2(!told->en.contains(QLatin1String("Unknown error")) && !told->pl.isEmpty(), qPrintable(told->en));
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    }

    void passwordHashes()
    {
        const QString h = PasswordHash::hash(QStringLiteral("zażółć gęślą"));
        QVERIFY(PasswordHash::isHash(h));
        QVERIFY(PasswordHash::verify(h, QStringLiteral("zażółć gęślą")).matches);
        // Only the last letter differs, ą against a: a hash that dropped accents or non-ASCII
        // characters would wrongly match.
        QVERIFY(!PasswordHash::verify(h, QStringLiteral("zażółć gęśla")).matches);
        QVERIFY(!PasswordHash::verify(h, QStringLiteral("zażółć gęślą")).needsRehash);
        QVERIFY(h != PasswordHash::hash(QStringLiteral("zażółć gęślą"))); // salted
        // A stored value that is not a hash is compared as plain text. It can match, but
        // needsRehash tells the caller to store a hash in its place.
        const auto plain = PasswordHash::verify(QStringLiteral("Abc"), QStringLiteral("Abc"));
        QVERIFY(plain.matches && plain.needsRehash);
        QVERIFY(!PasswordHash::verify(QStringLiteral("Abc"), QStringLiteral("abc")).matches);
    }
};

// Runs on a QCoreApplication, so no display is needed, yet there is an event loop for the keychain
// case.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
