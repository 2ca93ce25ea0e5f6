/*
 * Checks the exchange code at two levels. Parsers, field checks and the frame builder are fed
 * literal bytes or text and need no connection. Whole exchanges run over a loopback link against a
 * simulated unit whose arguments choose how it answers or fails. Such a test starts the unit,
 * builds a link to its port, passes a job to run() and then checks the returned struct, and in
 * places the status messages and the timeouts left on the client. The unit is declared before the
 * link, so the link is destroyed first.
 */
#include "device/DeviceLink.h"
#include "device/Exchanges.h"
#include "device/Provisioning.h"
#include "device/WifiSsid.h"
#include "support/UnitSimProcess.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Exchanges;

namespace {

// Fixes the host to the loopback address, so tests differ only in the port, which comes from the
// simulated unit or from a free port with nothing started on it.
DeviceEndpoint loopback(int port)
{
    return DeviceEndpoint{QStringLiteral("127.0.0.1"), port};
}

// Runs one exchange on a link and waits for its result.
template <typename Job>
auto run(DeviceLink& link, QObject* context, Job job)
{
    using R = std::invoke_result_t<Job&, DeviceClient&, const DeviceStatus&>;
    // Stays empty until the result callback runs, which tells "no result yet" apart from a result
    // that happens to equal a default R.
    std::optional<R> out;
    // The job is copied into the posted lambda, so it does not depend on the caller's temporary.
    // The lambda is mutable because a job may change its own captures when called.
    link.post(context, [job](DeviceClient& c, const DeviceStatus& s) mutable { return job(c, s); }, [&](R r) { out = r; });
    // qWaitFor keeps processing events between its checks, so a result delivered through this
    // thread's event loop can arrive. A plain blocking wait here would hold it back.
    if (!QTest::qWaitFor([&] { return out.has_value(); }, 30000))
        qWarning("exchange did not finish");
    // R must be default-constructible. After a timeout the caller gets an empty R, and the test
    // then fails on its own checks as well as printing the warning.
    return out.value_or(R{});
}

// Takes ints so that values above 127, such as 0xC1, can be listed in braces without a narrowing
// error. Each is cut to one byte, and zeros are kept as data.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

} // namespace

class TestDevice : public QObject
{
    Q_OBJECT
private slots:
    // --- provisioning frame and its checks ---
    void frameLayout()
    {
        // The frame is 80 bytes: marker at 0 to 3, SSID at 4 to 33, password at 34 to 62, two
        // addresses at 63 to 70, the dynamic flag at 71 and eight zero bytes from 72.
        Provisioning::Input in;
        in.ssid = QString(30, u'S');
        in.password = QStringLiteral("pässwörd");
        in.dynamicIp = false;
        const QByteArray f = Provisioning::buildFrame(in, {192, 168, 1, 100}, {192, 168, 1, 1});
        QCOMPARE(f.size(), 80);
        QCOMPARE(f.left(4), QByteArrayLiteral("SECO"));
        QCOMPARE(f.mid(4, 30), QByteArray(30, 'S')); // exactly 30, no terminator
        // The literal holds nine bytes with three s in a row; removing the one at index 3 leaves
        // the eight bytes of the password. In UTF-8 the two umlauts would take two bytes each and
        // the text would be ten long.
        QCOMPARE(f.mid(34, 8), QByteArray("p\xe4sssw\xf6rd").remove(3, 1)); // Latin-1 bytes
        // The password field is 29 bytes wide. Eight are used here, so 21 zero bytes must follow,
        // up to offset 63 where the addresses start.
        QCOMPARE(f.mid(42, 21), QByteArray(21, '\0'));
        QCOMPARE(f.mid(63, 8), bytes({192, 168, 1, 100, 192, 168, 1, 1}));
        QCOMPARE(int(f[71]), 0);
        QCOMPARE(f.mid(72), QByteArray(8, '\0'));
        in.dynamicIp = true;
        QCOMPARE(int(Provisioning::buildFrame(in, {}, {})[71]), 1);
    }

    // A password of 29 characters reaches the unit whole; the 30th would be overwritten.
    void longestPasswordFits()
    {
        Provisioning::Input in;
        in.password = QString(29, u'p');
        QVERIFY(!Provisioning::checkFields(in));
        const QByteArray f = Provisioning::buildFrame(in, {10, 0, 0, 9}, {10, 0, 0, 1});
        QCOMPARE(f.mid(34, 29), QByteArray(29, 'p'));
        // 34 + 29 = 63, so the password ends directly before the first address byte and has no
        // terminator of its own when it is full.
        QCOMPARE(int(f[63]), 10);
    }

    // The length rows come in pairs around a limit: 30 characters pass for the SSID and 31 do not,
    // while for the password 30 is already one too many.
    void refusedFields_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("dynamic");
        QTest::addColumn<QString>("english"); // empty: accepted
        QTest::newRow("SSID 30") << QString(30, u's') << "pw" << "1.2.3.4" << true << "";
        QTest::newRow("SSID 31") << QString(31, u's') << "pw" << "1.2.3.4" << true
                                 << "Network Name SSID max 30 characters. Please use different SSID name";
        QTest::newRow("password 30") << "net" << QString(30, u'p') << "1.2.3.4" << true
                                     << "Network Password max 29 characters. Please use different password";
        // This text is 17 characters long, one over the limit. It also has five pieces, but this
        // check reports only the length; the format is judged by parseAddress.
        QTest::newRow("static, long address") << "net" << "pw" << "192.168.100.100.1" << false
                                              << "Network IP max 16 characters. Please use different IP";
        // The same 17 characters are accepted here because a typed address is not checked when the
        // unit gets its address dynamically.
        QTest::newRow("dynamic, long address passes") << "net" << "pw" << "192.168.100.100.1" << true << "";
        // Only the first character that does not fit is named: ł comes before ź, and the ó between
        // them is within Latin-1.
        QTest::newRow("SSID beyond Latin-1") << QStringLiteral("Dom łódź") << "pw" << "1.2.3.4" << true
                                             << "Network Name SSID contains a character the unit cannot take: \"ł\"";
        QTest::newRow("password beyond Latin-1") << "net" << QStringLiteral("pass€") << "1.2.3.4" << true
                                                 << "Network Password contains a character the unit cannot take: \"€\"";
        QTest::newRow("Latin-1 is fine") << QStringLiteral("Café") << QStringLiteral("größe") << "1.2.3.4" << true << "";
    }
    void refusedFields()
    {
        QFETCH(QString, ssid);
        QFETCH(QString, password);
        QFETCH(QString, ip);
        QFETCH(bool, dynamic);
        QFETCH(QString, english);
        const auto problem = Provisioning::checkFields({ssid, password, ip, QStringLiteral("192.168.1.1"), dynamic});
        // No problem becomes a null QString, which compares equal to the empty text that marks an
        // accepted row in the table.
        QCOMPARE(problem ? problem->en : QString(), english);
    }

    // The rows also pin the order of the checks: the number of pieces first, then whether a piece
    // is an integer, then its range.
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("ok") << "192.168.1.100" << "";
        QTest::newRow("three pieces") << "192.168.1" << "Niepoprawny format adresu IP";
        // The trailing dot makes a fifth, empty piece. The count is checked before the pieces are
        // converted, so this is a format error and not the integer error of the "empty piece" row,
        // which has exactly four pieces.
        QTest::newRow("trailing dot") << "10.0.0.1." << "Niepoprawny format adresu IP";
        QTest::newRow("256") << "192.168.1.256" << "Adres IP zawiera niepoprawne wartości";
        // "-1" converts to an integer without trouble and is then refused by the range check, with
        // the same message as 256.
        QTest::newRow("negative") << "192.168.-1.2" << "Adres IP zawiera niepoprawne wartości";
        QTest::newRow("empty piece") << "10..0.1" << "'' is not a valid integer value";
        QTest::newRow("letters") << "10.a.0.1" << "'a' is not a valid integer value";
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        const auto r = Provisioning::parseAddress(text);
        if (error.isEmpty()) {
            // The extra parentheses keep the comma inside the array type from being read as a
            // separator between macro arguments.
            QVERIFY((std::holds_alternative<std::array<quint8, 4>>(r)));
            QCOMPARE(std::get<0>(r)[3], quint8(100));
        } else {
            // The table holds the Polish side of the message. The English side only has to be
            // present.
            QCOMPARE(std::get<Bilingual>(r).pl, error);
            QVERIFY(!std::get<Bilingual>(r).en.isEmpty());
        }
    }

    // --- scan payload ---
    void scanPayload()
    {
        // A record is a name, an end byte (0x00 or 0x10), one security character, a semicolon, the
        // signal and another semicolon. Records follow each other with nothing between them.
        QByteArray p;
        p += QByteArray("Home", 4) + '\0' + '3' + ';' + "-45" + ';';
        // The name ends with 0x10 here, and a second 0x10 sits inside the signal, where it must be
        // dropped to give "-7". The literal is split because "\x107" would be read as one longer
        // hex escape.
        p += QByteArray("Caf\xe9", 4) + '\x10' + '4' + ';' + QByteArray("-\x10" "7", 3) + ';';
        // 'x' is not a known security code. The network is still listed, with an empty security
        // text, so one odd record does not hide it or those before it.
        p += QByteArray("Guest", 5) + '\0' + 'x' + ';' + "-80" + ';';
        p += "abc"; // fewer than 5 bytes: ignored
        const auto n = parseScanPayload(p);
        QCOMPARE(n.size(), 3);
        QCOMPARE(n[0].name, QStringLiteral("Home"));
        QCOMPARE(n[0].security, QStringLiteral("WPA2_PSK"));
        QCOMPARE(n[0].signal, QStringLiteral("-45"));
        QCOMPARE(n[1].name, QStringLiteral("Café"));
        QCOMPARE(n[1].security, QStringLiteral("WPA_WPA2_PSK"));
        QCOMPARE(n[1].signal, QStringLiteral("-7"));
        QCOMPARE(n[2].security, QString());
    }

    void scanPayloadCutShort()
    {
        // The payload ends inside a name, or right after a security byte: nothing past it is read.
        const auto a = parseScanPayload(QByteArrayLiteral("Longname"));
        // With no end byte the rest of the payload is taken as the name, and the two fields that
        // never came stay empty.
        QCOMPARE(a.size(), 1);
        QCOMPARE(a[0].name, QStringLiteral("Longname"));
        QVERIFY(a[0].security.isEmpty() && a[0].signal.isEmpty());
        // Three name bytes, the end byte and the code make five bytes, the shortest remainder that
        // is not skipped.
        QByteArray b = QByteArray("Net", 3) + '\0' + '2';
        const auto c = parseScanPayload(b);
        QCOMPARE(c.size(), 1);
        QCOMPARE(c[0].security, QStringLiteral("WPA-PSK"));
        QVERIFY(parseScanPayload({}).isEmpty());
    }

    void securityCodes()
    {
        // The codes are ASCII characters, not numbers: '0' is byte 0x30. A character with no entry
        // gives an empty string.
        QCOMPARE(securityText('0'), QStringLiteral("OPEN"));
        QCOMPARE(securityText('5'), QStringLiteral("WPA2_ENTERPRICE"));
        QCOMPARE(securityText('9'), QStringLiteral("OWE"));
        QCOMPARE(securityText('A'), QString());
    }

    // --- host Wi-Fi detection ---
    void netshOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("ssid");
        QTest::newRow("SSID with spaces") << "    Name : Wi-Fi\r\n    SSID                   :  Vantorel_Config  \r\n" << "Vantorel_Config";
        // "BSSID" contains "SSID", so a search for the bare word would return the hardware address
        // from the first line. The key has to match as a whole.
        QTest::newRow("BSSID first") << "    BSSID : aa:bb:cc:dd:ee:ff\r\n    SSID : Home Net\r\n" << "Home Net";
        QTest::newRow("lower-case key") << "    ssid : Vantorel_Config\r\n" << "Vantorel_Config";
        // The permission notice wins over an SSID line that follows it, and it is recognised
        // whatever its letter case. The result is a fixed marker text, not a network name.
        QTest::newRow("location permission") << "NeTwOrK shell commands need LOCATION permission to access WLAN information.\r\n"
                                                "    SSID : Vantorel_Config\r\n" << "localization OFF";
        QTest::newRow("disconnected") << "    Name : Wi-Fi\r\n    State : disconnected\r\n" << "";
    }
    void netshOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, ssid);
        QCOMPARE(WifiSsid::parseNetsh(output), ssid);
    }

    void nmcliOutput()
    {
        // Only a line starting with "yes" counts, even when another network is listed before it.
        QCOMPARE(WifiSsid::parseNmcli(QStringLiteral("no:Neighbour\nyes:Vantorel_Config\n")), QStringLiteral("Vantorel_Config"));
        // nmcli writes a colon inside a value as "\:" in this output, so the name must not be cut
        // there and the backslash has to be removed.
        QCOMPARE(WifiSsid::parseNmcli(QStringLiteral("yes:My\\:Net\n")), QStringLiteral("My:Net"));
        QCOMPARE(WifiSsid::parseNmcli(QStringLiteral("no:Other\n")), QString());
    }

    void overriddenAnswers()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ssid.txt"));
        // A fixed answer takes precedence over the file, which does not exist at this point.
        QCOMPARE(WifiSsid::currentWifiSsid({QStringLiteral("Vantorel_Config"), file}), QStringLiteral("Vantorel_Config"));
        QCOMPARE(WifiSsid::currentWifiSsid({{}, file}), QString()); // no file yet
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Home Net\n");
        // Closing flushes the text to disk; without it the next call could still read an empty
        // file. The trailing newline must not become part of the name.
        f.close();
        QCOMPARE(WifiSsid::currentWifiSsid({{}, file}), QStringLiteral("Home Net"));
    }

    // --- exchanges against the simulated unit ---
    void identity_data()
    {
        QTest::addColumn<QString>("eid");
        QTest::addColumn<quint32>("value");
        QTest::newRow("123456") << "123456" << quint32(123456);
        // The value is above 2147483647, so it would turn negative if the four bytes were put
        // together in a signed 32-bit integer.
        QTest::newRow("2^31 + 2") << "2147483650" << quint32(2147483650u);
    }
    void identity()
    {
        QFETCH(QString, eid);
        QFETCH(quint32, value);
        UnitSimProcess unit({QStringLiteral("--eid"), eid});
        DeviceLink link(loopback(unit.devicePort()));
        QStringList statuses;
        connect(&link, &DeviceLink::status, this, [&](const QString&, const QString& en) { statuses << en; });
        const Identity r = run(link, this, [](DeviceClient& c, const DeviceStatus& s) { return queryIdentity(c, s); });
        QVERIFY(r.connected);
        QCOMPARE(r.eid, std::optional<quint32>(value));
        // Status messages may be delivered after the result, so the list is polled instead of
        // being compared once.
        QTRY_COMPARE(statuses, QStringList{QStringLiteral("Host Connected")});
        QCOMPARE(link.client().connectTimeoutMs, 2000);
        QCOMPARE(link.client().readTimeoutMs, 2000);
        // After the two header bytes the number is big-endian: 00 01 E2 40 is 65536 + 57856 + 64 =
        // 123456. The next line changes only the second header byte, and the reply is refused.
        QCOMPARE(parseIdentity(bytes({0xC1, 0xB2, 0x00, 0x01, 0xE2, 0x40, 0x00})), std::optional<quint32>(123456));
        QVERIFY(!parseIdentity(bytes({0xC1, 0xB3, 0x00, 0x01, 0xE2, 0x40, 0x00})));
    }

    // No identity: a silent unit is waited for 2 s; a reply cut short is judged on what arrived,
    // with no second wait for the rest.
    void identityWithoutAnAnswer_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("atLeastMs");
        QTest::addColumn<int>("belowMs");
        // The lower bound leaves 100 ms of slack below the 2 s read timeout. The upper bound is
        // wide, as the time also includes connecting and passing the result back.
        QTest::newRow("silent") << QStringLiteral("silent") << 1900 << 7000;
        // 1500 ms is less than one read timeout, so another full wait for the missing bytes would
        // fail this row.
        QTest::newRow("short reply") << QStringLiteral("short") << 0 << 1500;
    }
    void identityWithoutAnAnswer()
    {
        QFETCH(QString, fault);
        QFETCH(int, atLeastMs);
        QFETCH(int, belowMs);
        UnitSimProcess unit({QStringLiteral("--device-fault"), fault});
        DeviceLink link(loopback(unit.devicePort()));
        QElapsedTimer t;
        t.start();
        const Identity r = run(link, this, [](DeviceClient& c, const DeviceStatus& s) { return queryIdentity(c, s); });
        // The connection itself succeeded. A missing identity shows only in the empty eid, so
        // callers can tell the two cases apart.
        QVERIFY(r.connected);
        QVERIFY(!r.eid);
        QVERIFY2(t.elapsed() >= atLeastMs && t.elapsed() < belowMs, qPrintable(QString::number(t.elapsed())));
    }

    void provisioning_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accept") << "accept" << true;
        QTest::newRow("refuse") << "refuse" << false;
    }
    void provisioning()
    {
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        UnitSimProcess unit({QStringLiteral("--provision"), answer});
        DeviceLink link(loopback(unit.devicePort()));
        // The addresses in the frame come from the two byte arrays; the text fields of the input
        // are left empty, and buildFrame does not need them.
        const QByteArray frame = Provisioning::buildFrame({QStringLiteral("HomeNet"), QStringLiteral("secret"), {}, {}, true},
                                                          {192, 168, 1, 100}, {192, 168, 1, 1});
        const Provision r = run(link, this, [frame](DeviceClient& c, const DeviceStatus& s) { return provision(c, frame, s); });
        QVERIFY(r.connected);
        QCOMPARE(r.accepted(), accepted);
        QCOMPARE(link.client().readTimeoutMs, 600);
        // The unit prints the frame it received in hex, so this compares all 80 bytes as they went
        // over the link.
        QVERIFY(unit.waitForOutput(QStringLiteral("device: provisioning frame ") + QString::fromLatin1(frame.toHex())));
    }

    void provisioningWithoutAnswer()
    {
        UnitSimProcess unit({QStringLiteral("--provision"), QStringLiteral("silent")});
        DeviceClient::Timing timing;
        // Set to a known, short value so that the elapsed time can be checked against it below.
        timing.provisionReplyMs = 1000;
        DeviceLink link(loopback(unit.devicePort()), timing);
        QElapsedTimer t;
        t.start();
        const Provision r = run(link, this, [](DeviceClient& c, const DeviceStatus& s) { return provision(c, QByteArray(80, 'x'), s); });
        QVERIFY(r.connected);
        QVERIFY(!r.accepted());
        // With no answer the reply is still two bytes long, both zero, and accepted() must not
        // take that for consent.
        QCOMPARE(r.reply, QByteArray(2, '\0'));
        QVERIFY2(t.elapsed() >= 990, qPrintable(QString::number(t.elapsed()))); // the whole wait for the answer
    }

    void noUnit()
    {
        DeviceLink link(loopback(UnitSimProcess::freePort()));
        QStringList statuses;
        connect(&link, &DeviceLink::status, this, [&](const QString& pl, const QString&) { statuses << pl; });
        const Provision r = run(link, this, [](DeviceClient& c, const DeviceStatus& s) { return provision(c, QByteArray(80, 'x'), s); });
        QVERIFY(!r.connected);
        QVERIFY(!r.accepted());
        // The count is settled before the second run on the same link, whose status messages would
        // be added to this list too.
        QTRY_COMPARE(statuses.size(), 5);
        QCOMPARE(statuses.first(), QStringLiteral("Host Niepołączony."));
        // The acknowledged send's opener: 4 attempts and a clear error.
        const auto error = run(link, this, [](DeviceClient& c, const DeviceStatus& s) { return openDeviceLink(c, s).value_or(QString()); });
        QCOMPARE(error, QStringLiteral("Unable to connect to host after multiple attempts."));
    }

    void scan_data()
    {
        QTest::addColumn<QStringList>("unitArgs");
        QTest::newRow("names ended by 0x00") << QStringList{};
        QTest::newRow("a name ended by 0x10") << QStringList{QStringLiteral("--scan-name-0x10")};
    }
    void scan()
    {
        QFETCH(QStringList, unitArgs);
        UnitSimProcess unit(unitArgs);
        DeviceLink link(loopback(unit.devicePort()));
        const Scan r = run(link, this, [](DeviceClient& c, const DeviceStatus& s) { return scanNetworks(c, s); });
        // The payload is parsed only after its header was accepted. The networks checked below
        // cover both awkward cases: an accented name and a signal with a stray byte removed.
        QVERIFY(r.headerValid);
        QCOMPARE(r.networks.size(), 3);
        QCOMPARE(r.networks[0].name, QStringLiteral("HomeNet"));
        QCOMPARE(r.networks[0].security, QStringLiteral("WPA2_PSK"));
        QCOMPARE(r.networks[1].name, QStringLiteral("Café Góra"));
        QCOMPARE(r.networks[1].signal, QStringLiteral("-7"));
        QCOMPARE(r.networks[2].security, QStringLiteral("OPEN"));
        QCOMPARE(link.client().readTimeoutMs, 2000);
    }

    void scanFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("headerArrived");
        QTest::addColumn<bool>("headerValid");
        QTest::newRow("wrong marker") << "badsum" << true << false;
        // The header is intact here and only the payload is incomplete, so the header counts as
        // valid while the list stays empty.
        QTest::newRow("short reply") << "short" << true << true;
        QTest::newRow("dropped") << "drop" << false << false;
    }
    void scanFaults()
    {
        QFETCH(QString, fault);
        QFETCH(bool, headerArrived);
        QFETCH(bool, headerValid);
        UnitSimProcess unit({QStringLiteral("--device-fault"), fault});
        DeviceLink link(loopback(unit.devicePort()));
        const Scan r = run(link, this, [](DeviceClient& c, const DeviceStatus& s) { return scanNetworks(c, s); });
        QCOMPARE(r.headerArrived, headerArrived);
        QCOMPARE(r.headerValid, headerValid);
        QVERIFY(r.networks.isEmpty()); // a short payload is not parsed
        // The read timeout is 600 ms while the header is awaited and is raised to 2000 ms once the
        // header has proved valid. A bad or missing header leaves it at 600.
        QCOMPARE(link.client().readTimeoutMs, headerValid ? 2000 : 600);
    }

    void acknowledgedSend_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("acknowledged") << "none" << true << "";
        QTest::newRow("wrong checksum") << "badsum" << false << "Checksum mismatch! Expected: 7, Received: 8";
        QTest::newRow("wrong header") << "badheader" << false << "Invalid response header";
        // The 500 in the text is the acknowledgement timeout set in the test below, so the two
        // must be changed together.
        QTest::newRow("one byte only") << "short" << false << "Error reading from TCP client: Read timed out after 500 ms";
    }
    void acknowledgedSend()
    {
        QFETCH(QString, fault);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        // 0x46 ^ 0x55 = 0x13, then ^ 0x50 = 0x43, then ^ 0x44 = 0x07. This is the 7 named in the
        // "wrong checksum" row.
        QCOMPARE(xorChecksum(QByteArrayLiteral("FUPD")), quint8(0x07));
        UnitSimProcess unit({QStringLiteral("--device-fault"), fault});
        DeviceClient::Timing timing;
        timing.acknowledgementMs = 500;
        DeviceLink link(loopback(unit.devicePort()), timing);
        const Ack r = run(link, this, [](DeviceClient& c, const DeviceStatus& s) {
            // Unlike provision() or scanNetworks(), the acknowledged send is given no status
            // callback and needs a link that is already open, so opening and disconnecting are
            // done by the job itself.
            if (auto error = openDeviceLink(c, s))
                return Ack{false, *error};
            const Ack a = sendAcknowledged(c, QByteArrayLiteral("FUPD"));
            c.disconnect();
            return a;
        });
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.message, message);
    }
};

// No widget or window is used in these tests, so a core application is enough and they run without
// a display.
QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
