/*
 * Runs the update paths end to end against a real database, an FTP folder and simulated units:
 * catalogue check and downloads, the installer's signature check, the transfer of an image to a
 * unit, and the Wi-Fi module update. Helpers fill the FTP folder and the catalogue table, sign
 * with one key per process, and hand out a configuration that trusts that key. Transfer bundles a
 * simulated unit, a link to it and an installer, and records the steps so that tests can compare
 * them afterwards. Results arrive as signals, so a spy is connected before the action it watches.
 * Both the FTP folder and the catalogue table outlive a single test, which is why file names carry
 * a unique tag.
 */
#include "cloud/DatabaseLink.h"
#include "device/DeviceLink.h"
#include "firmware/FirmwareInstaller.h"
#include "firmware/UpdateService.h"
#include "firmware/WifiModuleWatch.h"
#include "support/PublisherKey.h"
#include "support/TestDb.h"
#include "support/UnitSimProcess.h"
#include "unit/CommandWord.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>


namespace {

QByteArray randomBytes(int n)
{
    // The upper bound of bounded() is exclusive, so values run from 0 to 255. The content differs
    // on each run, so a test has to keep its own copy to compare with.
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// The function must return void, because QVERIFY leaves it with a plain return. A failed open is
// recorded as a test failure, but the caller carries on. Opening with WriteOnly truncates, so
// publishing a name again replaces its content, and the bytes are flushed at the latest when f is
// destroyed.
void publish(const QString& name, const QByteArray& bytes)
{
    QFile f(QDir(TestDb::ftpFolder()).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The FTP server may run as another user, which then needs the read permission for others.
    f.setPermissions(f.permissions() | QFileDevice::ReadOther);
}

// The publisher of the images the tests' catalogue lists: each goes out with its signature.
const PublisherKey& imagePublisher()
{
    // Created at the first call and kept until the process ends. The manifests that publishImage()
    // writes and the public key in configFor() must come from this one key, or no download would
    // verify.
    static const PublisherKey key;
    return key;
}

void publishImage(const QString& name, const QByteArray& bytes)
{
    publish(name, bytes);
    // The manifest covers the name as well as the bytes, so it has to be made for the tagged name
    // under which the image is published.
    publish(ReleaseSignature::manifestName(name), imagePublisher().manifest(bytes, name));
}

// A configuration whose updates go to `folder` and are checked with the images' publisher's key.
DeploymentConfig configFor(const QTemporaryDir& folder)
{
    DeploymentConfig cfg = TestDb::config();
    cfg.update.folder = folder.path();
    // Without this the updates would be checked against the key in the test configuration, which
    // is not the one that signed the images.
    cfg.update.publisherKey = imagePublisher().publicBase64();
    return cfg;
}

// A missing or unreadable file gives the same empty array as an empty file, so a comparison with
// an empty array does not tell these apart.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The catalogue: generation 4 with three images, an application 2.10.
void seedCatalogue(TestDb& db, const QString& tag)
{
    // Empties the whole table, not just rows of this tag, because a check reads the catalogue as a
    // whole. Two runs on one database at the same time would disturb each other.
    db.exec(QStringLiteral("DELETE FROM sx_version"));
    db.exec(QStringLiteral("INSERT INTO sx_version (ID, last_ver, ver_name, file_name, new_functions, Firm_ver4, Firm_File4, "
                           "ESP_ver, ESP_FileName, ESP_details) VALUES (1, 210, '2.10', :inst, 'Faster\nSafer', '413', :f1, "
                           "'1.0.5', 'esp.bin', 'Wi-Fi fixes')"),
            {{QStringLiteral(":inst"), QString(tag + QStringLiteral("setup.sh"))}, {QStringLiteral(":f1"), QString(tag + QStringLiteral("a.hex"))}});
    // Rows 2 and 3 carry only a firmware number and a file; the application and Wi-Fi module
    // fields stand in row 1 alone. The bare '4' in row 2 is a number without a version behind the
    // generation digit.
    db.exec(QStringLiteral("INSERT INTO sx_version (ID, Firm_ver4, Firm_File4) VALUES (2, '4', :f2), (3, '411', :f3)"),
            {{QStringLiteral(":f2"), QString(tag + QStringLiteral("b.hex"))}, {QStringLiteral(":f3"), QString(tag + QStringLiteral("c.hex"))}});
}

// One data record of 16 bytes for address 0x0100, then the end-of-file record. The first line is
// 45 characters with its line ending and the second 13, 58 in all; hexFilesAreCheckedFirst() cuts
// at 45 to lose exactly the end record.
const QByteArray validHex = ":10010000214601360121470136007EFE09D2190140\r\n:00000001FF\r\n";

// A unit, the link to it and an installer that trusts this object's own publisher key. A test
// writes an image with image() or unsignedImage(), passes its path to run(), and then reads the
// recorded events and the bytes the unit stored. Events pile up over several runs until the test
// clears them.
struct Transfer
{
    explicit Transfer(const QStringList& unitArgs = {})
        : unit(QStringList{QStringLiteral("--firmware-out"), dir.filePath(QStringLiteral("received.bin")),
                           QStringLiteral("--report-ms"), QStringLiteral("20")}
               + unitArgs),
          device(DeviceEndpoint{QStringLiteral("127.0.0.1"), unit.devicePort()}), installer(device, publisher.publicBase64())
    {
        // The production report time-out is 30000 ms, longer than the 20000 ms that run() waits.
        // At 1000 ms a unit that falls silent gives its result well within that wait.
        installer.setTiming({1000});
        QObject::connect(&installer, &FirmwareInstaller::step, &installer, [this](const ImageTransfer::Event& e) { events << e; });
    }
    // An image as the publisher releases it: with its signature beside it.
    QString image(const QString& name, const QByteArray& bytes)
    {
        const QString path = unsignedImage(name, bytes);
        publisher.signFile(path);
        return path;
    }
    // Writes the bytes and leaves a manifest already beside the file as it is. The tests use this
    // to change an image after signing, and also to plant hand-made content under the manifest's
    // own name. The file is closed when f goes out of scope, before the caller uses the path.
    QString unsignedImage(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // Runs one transfer to its end and returns the outcome. QSignalSpy::wait() only counts a
    // signal that arrives while it waits, so this relies on the result being delivered after
    // install() has returned.
    ImageTransfer::Outcome run(const QString& path, ImageTransfer::Running running = {})
    {
        QSignalSpy finished(&installer, &FirmwareInstaller::finished);
        installer.install(path, running);
        // No result within 20 s also comes back as ReadFailed. A test that expects ReadFailed
        // therefore needs a second check; faults() has one, since a run without a result leaves no
        // message.
        if (!finished.wait(20000))
            return ImageTransfer::Outcome::ReadFailed;
        QCoreApplication::processEvents(); // the queued steps before the result
        return finished.at(0).at(0).value<ImageTransfer::Outcome>();
    }
    // Keeps the order of arrival and any repeats, so comparing with a list also checks how many
    // steps there were.
    QList<int> percents(ImageTransfer::Event::Kind kind) const
    {
        QList<int> out;
        for (const auto& e : events)
            if (e.kind == kind)
                out << e.percent;
        return out;
    }
    // The English text of the Message events only. Other kinds, such as the OlderImage question,
    // are not in this list and have to be looked for in events.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& e : events)
            if (e.kind == ImageTransfer::Event::Kind::Message)
                out << e.text.en;
        return out;
    }
    // The simulated unit writes this file on its own schedule, so a test that expects content
    // polls with QTRY_COMPARE rather than reading once.
    QByteArray received() { return fileBytes(dir.filePath(QStringLiteral("received.bin"))); }

    // The order of these members matters, because they are constructed in it: the unit's arguments
    // need the folder, the link needs the unit's port, and the installer needs both the link and
    // the publisher's key.
    PublisherKey publisher;
    QTemporaryDir dir;
    UnitSimProcess unit;
    DeviceLink device;
    FirmwareInstaller installer;
    QList<ImageTransfer::Event> events;
};

} // namespace

// Each test builds its own services, links and folders. Where a test has a companion ending in
// _data, it runs once for each row of that table.
class TestUpdates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Lets QSignalSpy record the outcome as an argument and lets it travel through queued
        // connections; value<ImageTransfer::Outcome>() reads it back.
        qRegisterMetaType<ImageTransfer::Outcome>();
        // A failure in initTestCase() makes Qt Test skip all the tests, so a missing FTP folder is
        // reported once instead of as a row of failed downloads.
        QVERIFY2(!TestDb::ftpFolder().isEmpty(), "run through scripts/test.sh: the FTP server is not set up");
    }

    // The catalogue of the unit's generation, the cache file and the three images.
    void checkReadsCachesAndDownloads()
    {
        TestDb db;
        const QString tag = TestDb::uniqueLogin(QStringLiteral("c"));
        seedCatalogue(db, tag);
        // Three different lengths, so that mixed-up files would show, and so that the total in the
        // last progress signal tells which image it belongs to.
        const QByteArray a = randomBytes(70000), b = randomBytes(10), c = randomBytes(300);
        publishImage(tag + QStringLiteral("a.hex"), a);
        publishImage(tag + QStringLiteral("b.hex"), b);
        publishImage(tag + QStringLiteral("c.hex"), c);
        QTemporaryDir folder;
        const DeploymentConfig cfg = configFor(folder);
        DatabaseLink link(cfg.database);
        UpdateService updates(link, cfg, 209);
        // The spies record only from here on, so they have to exist before check() is called.
        QSignalSpy read(&updates, &UpdateService::catalogueRead);
        QSignalSpy progress(&updates, &UpdateService::downloadProgress);
        QSignalSpy finished(&updates, &UpdateService::checkFinished);
        updates.check(QStringLiteral("owner"), 412, QStringLiteral("1.0.4"));
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).toBool(), true); // 210 > 209
        QVERIFY(!finished.at(0).at(1).value<std::optional<Bilingual>>());
        const auto entries = read.at(0).at(0).value<Catalogue::Read>().entries;
        QCOMPARE(entries.firmware[0].number, QStringLiteral("413"));
        QCOMPARE(entries.firmware[1].number, QStringLiteral("4"));
        QCOMPARE(entries.espDetails, QStringLiteral("Wi-Fi fixes"));
        QCOMPARE(fileBytes(updates.imagePath(tag + QStringLiteral("a.hex"))), a);
        QCOMPARE(fileBytes(updates.imagePath(tag + QStringLiteral("b.hex"))), b); // row 2 is not shown but downloaded
        QCOMPARE(fileBytes(updates.imagePath(tag + QStringLiteral("c.hex"))), c);
        // Each with its manifest, which verifies: what the transfer checks before sending.
        for (const char* image : {"a.hex", "b.hex", "c.hex"}) {
            const QString path = updates.imagePath(tag + QLatin1String(image));
            QCOMPARE(ReleaseSignature::verifyContent(fileBytes(path), path, imagePublisher().publicBase64(), ReleaseSignature::Kind::UnitImage)
                         .verdict,
                     ReleaseSignature::Verdict::Good);
        }
        QVERIFY(progress.size() >= 3);
        // Argument 1 of the last progress signal is 300, the length of c.hex: the image of row 3
        // is the last to be fetched.
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(300));
        const QByteArray cache = fileBytes(updates.cachePath(QStringLiteral("owner")));
        // The first line is 412, the unit's number as passed to check(), not the 413 on offer; 210
        // and 2.10 are the catalogue's application version.
        QVERIFY(cache.startsWith("412\r\n210\r\n2.10\r\n"));
        // The Wi-Fi module line likewise holds the unit's 1.0.4 and not the catalogue's 1.0.5. The
        // single line feed in the seeded 'Faster\nSafer' has become a carriage return and line
        // feed.
        QVERIFY(cache.endsWith("WFF_1.0.4\r\nFRU_Faster\r\nSafer"));

        // 500 reads nothing and says nothing; the cache stays.
        QSignalSpy none(&updates, &UpdateService::checkFinished);
        // There is no wait after this call: the result is expected before check() returns, unlike
        // the check above, which has to go through the database and the FTP server.
        updates.check(QStringLiteral("owner"), 500, QStringLiteral("1.0.4"));
        QCOMPARE(none.size(), 1);
        QCOMPARE(none.at(0).at(0).toBool(), false);
        QCOMPARE(fileBytes(updates.cachePath(QStringLiteral("owner"))), cache);
    }

    // A remote file that is not there: the check says so and the previous image stays whole.
    void missingRemoteFileKeepsThePreviousImage()
    {
        TestDb db;
        const QString tag = TestDb::uniqueLogin(QStringLiteral("m"));
        seedCatalogue(db, tag);
        // Only a.hex is published. The names of b.hex and c.hex carry this test's fresh tag, so no
        // earlier test can have left them on the server.
        publishImage(tag + QStringLiteral("a.hex"), "new image");
        QTemporaryDir folder;
        const DeploymentConfig cfg = configFor(folder);
        QFile old(QDir(folder.path()).filePath(tag + QStringLiteral("b.hex")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old image");
        old.close();
        DatabaseLink link(cfg.database);
        UpdateService updates(link, cfg, 209);
        // The list of the last check: its images are the ones on disk.
        const QString cache = updates.cachePath(QStringLiteral("owner"));
        // QFile does not create missing folders, and nothing has written a list into this new
        // folder yet.
        QVERIFY(QDir().mkpath(QFileInfo(cache).absolutePath()));
        QFile before(cache);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("the previous list");
        before.close();
        QSignalSpy finished(&updates, &UpdateService::checkFinished);
        updates.check(QStringLiteral("owner"), 412, QStringLiteral("0.0.0"));
        QVERIFY(finished.wait(20000));
        const auto problem = finished.at(0).at(1).value<std::optional<Bilingual>>();
        QVERIFY(problem);
        QVERIFY2(problem->en.startsWith(QLatin1String("Download failed: ")), qPrintable(problem->en));
        QCOMPARE(fileBytes(old.fileName()), QByteArray("old image"));
        // The list of the last check does not count here: it lies in a subfolder, and entryList()
        // does not descend.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3); // a.hex and its manifest, the old b.hex: no half file
        // Not a list naming images that did not arrive: the previous one stays.
        QCOMPARE(fileBytes(cache), QByteArray("the previous list"));
    }

    // Each account keeps its own list (its unit's firmware is in it); one without falls back to
    // the list of older versions, kept for all.
    void cacheIsPerAccount()
    {
        QTemporaryDir folder;
        DeploymentConfig cfg = TestDb::config();
        // Only the folder is replaced. The publisher's key can stay as configured, since this test
        // downloads and verifies nothing.
        cfg.update.folder = folder.path();
        DatabaseLink link(cfg.database);
        UpdateService updates(link, cfg, 209);
        QVERIFY(updates.cachePath(QStringLiteral("alice_home")) != updates.cachePath(QStringLiteral("bob_house")));
        // Logins that differ only in letter case share one list.
        QCOMPARE(updates.cachePath(QStringLiteral("Alice_Home")), updates.cachePath(QStringLiteral("alice_home")));
        // Logins that would lead elsewhere if used as a file name unchanged: up out of the folder,
        // into a subfolder, or to a Qt resource. The slash after the folder's path keeps a sibling
        // whose name merely begins the same from passing.
        for (const char* login : {"../../x", "a/b", ":res"})
            QVERIFY(QFileInfo(updates.cachePath(QString::fromLatin1(login))).absolutePath().startsWith(folder.path() + u'/'));
        FirmwareCache::Data alice;
        alice.firmwareNumber = 302;
        QVERIFY(QDir().mkpath(QFileInfo(updates.cachePath(QStringLiteral("alice_home"))).absolutePath()));
        QVERIFY(FirmwareCache::write(updates.cachePath(QStringLiteral("alice_home")), alice));
        FirmwareCache::Data shared;
        shared.firmwareNumber = 411;
        // An empty login stands for the list kept for all accounts.
        QVERIFY(FirmwareCache::write(updates.cachePath(QString()), shared));
        QSignalSpy loaded(&updates, &UpdateService::cacheLoaded);
        // alice_home has a list of her own and must get 302; bob_house has none and must get 411
        // from the shared list. The checks below rely on the answers coming in the order of these
        // calls.
        updates.loadCache(QStringLiteral("alice_home"));
        updates.loadCache(QStringLiteral("bob_house"));
        QTRY_COMPARE(loaded.count(), 2);
        QCOMPARE(loaded.at(0).at(0).value<std::optional<QStringList>>()->value(0), QStringLiteral("302"));
        QCOMPARE(loaded.at(1).at(0).value<std::optional<QStringList>>()->value(0), QStringLiteral("411"));
    }

    // The installer is started only as what the publisher signed: an installer, of its name and
    // bytes, not older than the program; and what is started is a copy made and checked in a
    // folder of this user's alone, not the downloaded file.
    void installerIsCheckedBeforeItRuns_data()
    {
        using V = ReleaseSignature::Verdict;
        QTest::addColumn<QString>("case_");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("said"); // empty: a copy to start
        QTest::newRow("signed") << "good" << int(V::Good) << QString();
        QTest::newRow("changed after signing") << "tampered" << int(V::OtherContent) << "signature does not match";
        QTest::newRow("no manifest") << "unsigned" << int(V::NoSignature) << "offers no signature";
        QTest::newRow("a signed image offered as the installer") << "image" << int(V::OtherKind) << "another kind of file, not as the installer";
        // The verdict is Good although the installer is refused: the signature holds, but its
        // version 205 is below the 209 given to UpdateService. The verdict alone therefore does
        // not permit a start; the problem has to be looked at too.
        QTest::newRow("an older program") << "older" << int(V::Good) << "older than the installed 2.09";
    }
    void installerIsCheckedBeforeItRuns()
    {
        QFETCH(QString, case_);
        QFETCH(int, verdict);
        QFETCH(QString, said);
        using K = ReleaseSignature::Kind;
        const QString name = TestDb::uniqueLogin(QStringLiteral("i")) + QStringLiteral("setup.sh");
        const QByteArray script = "#!/bin/sh\necho installed\n";
        const PublisherKey& publisher = imagePublisher();
        // The manifest below is made from the plain script in every case, so the extra line makes
        // the published bytes differ from the signed ones.
        publish(name, case_ == QLatin1String("tampered") ? script + "rm -rf ~\n" : script);
        if (case_ != QLatin1String("unsigned"))
            publish(ReleaseSignature::manifestName(name),
                    publisher.manifest(script, name, case_ == QLatin1String("image") ? K::UnitImage : K::Installer,
                                       case_ == QLatin1String("older") ? 205 : 210));
        QTemporaryDir folder;
        const DeploymentConfig cfg = configFor(folder);
        DatabaseLink link(cfg.database);
        UpdateService updates(link, cfg, 209);
        QSignalSpy ready(&updates, &UpdateService::installerReady);
        QSignalSpy progress(&updates, &UpdateService::installerProgress);
        updates.downloadInstaller(name);
        QVERIFY(ready.wait(20000));
        const QString path = ready.at(0).at(0).toString();
        const auto problem = ready.at(0).at(2).value<std::optional<Bilingual>>();
        QCOMPARE(int(ready.at(0).at(1).value<ReleaseSignature::Verdict>()), verdict);
        // Holds for the refused cases as well: the installer is fetched first and judged
        // afterwards.
        QVERIFY(!progress.isEmpty());
        if (!said.isEmpty()) {
            // A refusal hands out no path, so the receiver has nothing it could start.
            QVERIFY(path.isEmpty());
            QVERIFY(problem);
            QVERIFY2(problem->en.contains(said), qPrintable(problem->en));
            return;
        }
        // The message argument may be evaluated even when the check passes, so it must not read
        // the text of an empty optional.
        QVERIFY2(!problem, qPrintable(problem ? problem->en : QString()));
        QCOMPARE(fileBytes(path), script);
        QVERIFY(!path.startsWith(folder.path()));
        // The mask covers writing by the group and any access by others; the result must have none
        // of these bits. Reading and entering by the group are not tested.
        QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther
                                                                             | QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }

    void imageArrivesWholeWithItsZeroFill_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("uploadPercents");
        // Blocks are 256 bytes and the percentage is cut to a whole number: 256 of 1000 is 25, 512
        // is 51, 768 is 76. The fourth block ends at 1024 with its zero fill and is reported as
        // 100, not 102.
        QTest::newRow("1000 bytes") << 1000 << QList<int>{25, 51, 76, 100};
        QTest::newRow("512 bytes") << 512 << QList<int>{50, 100};
        // No bytes means no blocks and so no upload steps, yet the transfer still has to complete
        // and report the programming steps.
        QTest::newRow("empty") << 0 << QList<int>{};
    }
    void imageArrivesWholeWithItsZeroFill()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, uploadPercents);
        Transfer t;
        const QByteArray image = randomBytes(size);
        QCOMPARE(t.run(t.image(QStringLiteral("image.bin"), image)), ImageTransfer::Outcome::Completed);
        QByteArray expected = image;
        // 1000 % 256 is 232, so 24 zeros follow and 1024 bytes arrive. The outer remainder matters
        // for whole blocks: for 512 the inner term is 256, which must become 0 rather than a
        // further block of zeros.
        expected.append(QByteArray((256 - size % 256) % 256, '\0'));
        QTRY_COMPARE(t.received(), expected);
        QCOMPARE(t.percents(ImageTransfer::Event::Kind::BlockSent), uploadPercents);
        QCOMPARE(t.percents(ImageTransfer::Event::Kind::Programming), (QList<int>{16, 85, 100}));
        QCOMPARE(t.messages(), QStringList{QStringLiteral("Update completed successfully. The device has been restarted.")});
        QCOMPARE(t.events.first().kind, ImageTransfer::Event::Kind::Started);
    }

    void hexFilesAreCheckedFirst()
    {
        Transfer t;
        QCOMPARE(t.run(t.image(QStringLiteral("good.hex"), validHex)), ImageTransfer::Outcome::Completed);
        QByteArray expected = validHex;
        // 58 bytes of text and 198 zeros make up one block.
        expected.append(QByteArray(256 - validHex.size(), '\0'));
        QTRY_COMPARE(t.received(), expected); // the file's bytes, unchanged
        // Drops the first run's steps, or its completion message would still be in messages() when
        // the cut file is checked.
        t.events.clear();
        QVERIFY(t.unit.output().count(QLatin1String("firmware start")) == 1);
        QCOMPARE(t.run(t.image(QStringLiteral("cut.hex"), validHex.left(45))), ImageTransfer::Outcome::DamagedImage); // no end record
        QCOMPARE(t.messages(), QStringList{QStringLiteral("The HEX file is incomplete (no end-of-file record). Nothing was sent.")});
        // That nothing arrives cannot be polled for, so a stray start is given 100 ms to show up
        // in the unit's output before the count.
        QTest::qWait(100);
        QCOMPARE(t.unit.output().count(QLatin1String("firmware start")), 1); // nothing more reached the unit
        QCOMPARE(t.run(t.dir.filePath(QStringLiteral("gone.bin"))), ImageTransfer::Outcome::FileMissing);
    }

    // Only what the publisher signed, as this image, reaches the unit: no manifest, other bytes,
    // another key, a manifest of an installer or of another image, the earlier signature of the
    // bytes alone, and nothing at all is sent.
    void onlySignedImagesAreSent_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("said");
        QTest::newRow("no manifest") << "none" << "There is no signature for the firmware image";
        QTest::newRow("changed after signing") << "changed" << "signature does not match";
        QTest::newRow("another publisher") << "other" << "signature does not match";
        QTest::newRow("a manifest that is no manifest") << "garbage" << "signature does not match";
        QTest::newRow("a signed installer offered as an image") << "installer" << "another kind of file, not as the firmware image";
        QTest::newRow("another image's manifest") << "renamed" << "signed this file under another name";
        QTest::newRow("the earlier signature of the bytes alone") << "legacy" << "There is no signature for the firmware image";
    }
    void onlySignedImagesAreSent()
    {
        QFETCH(QString, case_);
        QFETCH(QString, said);
        Transfer t;
        const QByteArray bytes = randomBytes(1000);
        // The place where the transfer looks for the manifest of image.bin. The cases below put
        // different content there; "none" has no branch and leaves it empty.
        const QString manifest = ReleaseSignature::manifestName(t.dir.filePath(QStringLiteral("image.bin")));
        QString path = t.unsignedImage(QStringLiteral("image.bin"), bytes);
        if (case_ == QLatin1String("changed")) {
            // Signs the right bytes first; the next line then overwrites the image and leaves that
            // manifest in place.
            t.image(QStringLiteral("image.bin"), bytes);
            t.unsignedImage(QStringLiteral("image.bin"), bytes + "x");
        } else if (case_ == QLatin1String("other")) {
            // A temporary publisher with a key of its own. Its manifest is well formed, but the
            // installer checks with the key of t.publisher.
            PublisherKey().signFile(path);
        } else if (case_ == QLatin1String("garbage")) {
            t.unsignedImage(QFileInfo(manifest).fileName(), QByteArray(64, 'x'));
        } else if (case_ == QLatin1String("installer")) {
            QVERIFY(t.publisher.signFile(path, ReleaseSignature::Kind::Installer, 303));
        } else if (case_ == QLatin1String("renamed")) {
            // A signed image of another name, its manifest with it, under this image's name.
            t.unsignedImage(QFileInfo(manifest).fileName(), t.publisher.manifest(bytes, QStringLiteral("image-302.bin")));
        } else if (case_ == QLatin1String("legacy")) {
            // The signature lies under the .sig name and not under the manifest's, so the image
            // counts as having none, whatever the 64 bytes are.
            t.unsignedImage(QStringLiteral("image.bin.sig"), QByteArray(64, 'x'));
        }
        QCOMPARE(t.run(path), ImageTransfer::Outcome::NotSigned);
        QVERIFY2(t.messages().join(u'|').contains(said), qPrintable(t.messages().join(u'|')));
        QCOMPARE(t.events.first().kind, ImageTransfer::Event::Kind::Message); // no "do not turn off" warning
        QTest::qWait(100);
        QCOMPARE(t.unit.output().count(QLatin1String("firmware start")), 0);
        QCOMPARE(t.received(), QByteArray());
    }

    // An image older than the unit's firmware is not sent unless the user confirmed it (the
    // window asks, naming both versions); the same or a newer one goes at once.
    void olderImageOnlyWhenConfirmed()
    {
        Transfer t;
        const QString path = t.unsignedImage(QStringLiteral("fw-301.bin"), randomBytes(600));
        // The version is part of what is signed, and the comparison with the unit's firmware uses
        // this 301.
        QVERIFY(t.publisher.signFile(path, ReleaseSignature::Kind::UnitImage, 301));
        // The braces hold the version the unit runs and whether the user has confirmed an older
        // image. 301 is below 303 and not confirmed, so the only event is the question with both
        // numbers.
        QCOMPARE(t.run(path, {303, false}), ImageTransfer::Outcome::OlderImage);
        QCOMPARE(t.events.size(), 1);
        QCOMPARE(t.events.first().kind, ImageTransfer::Event::Kind::OlderImage);
        QCOMPARE(t.events.first().imageVersion, 301);
        QCOMPARE(t.events.first().unitVersion, 303);
        QTest::qWait(100);
        QCOMPARE(t.unit.output().count(QLatin1String("firmware start")), 0);
        QCOMPARE(t.run(path, {303, true}), ImageTransfer::Outcome::Completed);
        // Equal versions need no confirmation: 301 on a unit that runs 301 goes out at once.
        QCOMPARE(t.run(path, {301, false}), ImageTransfer::Outcome::Completed);
        QVERIFY(ReleaseSignature::olderImageQuestion(QStringLiteral("fw-301.bin"), 301, 303).en.contains(QLatin1String("runs firmware 3.03")));
    }

    // A unit that cannot be reached: said once, and the warning that promises an update never
    // appears (it would stand there at 0 % for as long as the link tries).
    void unreachableUnitIsSaid()
    {
        // Built by hand rather than with Transfer, which would start a simulated unit that
        // answers.
        PublisherKey publisher;
        QTemporaryDir dir;
        DeviceLink device(DeviceEndpoint{QStringLiteral("127.0.0.1"), UnitSimProcess::freePort()}); // nothing listens
        FirmwareInstaller installer(device, publisher.publicBase64());
        QList<ImageTransfer::Event> events;
        connect(&installer, &FirmwareInstaller::step, this, [&](const ImageTransfer::Event& e) { events << e; });
        QFile image(dir.filePath(QStringLiteral("image.bin")));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(randomBytes(1000));
        image.close();
        QVERIFY(publisher.signFile(image.fileName()));
        QSignalSpy finished(&installer, &FirmwareInstaller::finished);
        installer.install(image.fileName());
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).value<ImageTransfer::Outcome>(), ImageTransfer::Outcome::NotReachable);
        // Steps may still be queued when the result arrives, as in Transfer::run(); without this
        // the message could be missed.
        QCoreApplication::processEvents();
        QStringList messages;
        for (const auto& e : events) {
            QVERIFY(e.kind != ImageTransfer::Event::Kind::Started);
            if (e.kind == ImageTransfer::Event::Kind::Message)
                messages << e.text.en;
        }
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.at(0).startsWith(QLatin1String("The unit cannot be reached.")), qPrintable(messages.at(0)));
    }

    void faults_data()
    {
        QTest::addColumn<QStringList>("unitArgs");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("lastMessage");
        using O = ImageTransfer::Outcome;
        // The 1000 bytes that faults() sends make four blocks, hence "2/4" in the message when the
        // second one is refused.
        QTest::newRow("block 2 not acknowledged") << QStringList{QStringLiteral("--firmware-fault"), QStringLiteral("nak"), QStringLiteral("--nak-block"), QStringLiteral("2")}
                                                   << int(O::BlockNotAcknowledged) << QStringLiteral("Update Error. (2/4) Checksum mismatch!");
        QTest::newRow("report A0 78") << QStringList{QStringLiteral("--firmware-fault"), QStringLiteral("bad-report")} << int(O::BadReport)
                                      << QStringLiteral("Invalid response from the device.");
        // The expected text stops at the colon because what follows is the reason for the read
        // error; faults() compares only the beginning.
        QTest::newRow("silent after the end") << QStringList{QStringLiteral("--firmware-fault"), QStringLiteral("silent-end")} << int(O::ReadFailed)
                                              << QStringLiteral("Error reading from TCP client: ");
        // Uses the device fault and not a firmware fault, so the answer to the start command
        // itself is already wrong and no block may follow.
        QTest::newRow("start not acknowledged") << QStringList{QStringLiteral("--device-fault"), QStringLiteral("badsum")}
                                                << int(O::StartNotAcknowledged) << QStringLiteral("Checksum mismatch!");
    }
    void faults()
    {
        QFETCH(QStringList, unitArgs);
        QFETCH(int, outcome);
        QFETCH(QString, lastMessage);
        Transfer t(unitArgs);
        QCOMPARE(int(t.run(t.image(QStringLiteral("image.bin"), randomBytes(1000)))), outcome);
        // One message says the outcome: no second box stacked on the first.
        QCOMPARE(t.messages().size(), 1);
        QVERIFY2(t.messages().last().startsWith(lastMessage), qPrintable(t.messages().join(u'|')));
        if (outcome == int(ImageTransfer::Outcome::StartNotAcknowledged))
            QCOMPARE(t.percents(ImageTransfer::Event::Kind::BlockSent), QList<int>{}); // no block went out
        if (outcome == int(ImageTransfer::Outcome::BlockNotAcknowledged)) // and says where that leaves the unit
            QVERIFY(t.messages().last().contains(QLatin1String("keeps running its current firmware")));
    }

    // Positions 6 and 7 are set alone: a save that holds the row meanwhile keeps its flag.
    void remoteRequestsKeepOtherRequests()
    {
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("Cw"));
        db.createAccount(login, QStringLiteral("x"));
        // A second connection, which plays the save: its transaction has to hold the row lock
        // while the request from link waits for it.
        TestDb holder;
        holder.exec(QStringLiteral("START TRANSACTION"));
        holder.exec(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :l FOR UPDATE"), {{QStringLiteral(":l"), login}});
        DatabaseLink link(TestDb::accountEndpoint(login, QStringLiteral("x")));
        bool done = false;
        CommandWord::Written written;
        link.post(
            &link, [login](DbSession& s) { return CommandWord::setPosition(s, login, CommandWord::configMode, u'1'); },
            [&](CommandWord::Written w) {
                written = w;
                done = true;
            });
        // Gives the request time to reach the locked row before the save changes it. Were it to
        // run only after the commit, the test would pass without having tried the overlap.
        QTest::qWait(300);
        // The save sets positions 1 and 3. The request then sets position 6, and 1010010000000000
        // must result; a request that wrote back a word read before the lock was released would
        // lose the save's two flags.
        holder.exec(QStringLiteral("UPDATE re_parameters SET R_command = '1010000000000000' WHERE R_login = :l"), {{QStringLiteral(":l"), login}});
        holder.exec(QStringLiteral("COMMIT"));
        QTRY_VERIFY(done);
        QVERIFY(written.ok);
        QCOMPARE(db.value(QStringLiteral("SELECT R_command FROM re_parameters WHERE R_login = :l"), {{QStringLiteral(":l"), login}}).toString(),
                 QStringLiteral("1010010000000000"));
        // Another letter case is another account here: nothing is written, and it says so.
        done = false;
        // The login's mixed-case prefix matters here: toUpper() has to yield a different spelling,
        // or this would be the same account.
        link.post(
            &link, [login](DbSession& s) { return CommandWord::setPosition(s, login.toUpper(), CommandWord::configMode, u'0'); },
            [&](CommandWord::Written w) {
                written = w;
                done = true;
            });
        QTRY_VERIFY(done);
        QVERIFY(!written.ok);
    }

    void wifiModuleWatch_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("outcome");
        QTest::newRow("done") << QStringLiteral("ok") << int(WifiModuleWatch::Outcome::Succeeded);
        QTest::newRow("failed") << QStringLiteral("fail") << int(WifiModuleWatch::Outcome::Failed);
        QTest::newRow("never") << QStringLiteral("never") << int(WifiModuleWatch::Outcome::TimedOut);
    }
    void wifiModuleWatch()
    {
        QFETCH(QString, answer);
        QFETCH(int, outcome);
        TestDb db;
        const QString login = TestDb::uniqueLogin(QStringLiteral("wifi"));
        db.createAccount(login, QStringLiteral("x"));
        // The unit answers after 300 ms, well inside the two seconds the watch is given below, so
        // the first two rows end by the answer and not by the limit.
        UnitSimProcess unit(login, 200, {QStringLiteral("--wifi-update"), answer, QStringLiteral("--wifi-update-delay"), QStringLiteral("300")});
        DatabaseLink link(TestDb::accountEndpoint(login, QStringLiteral("x")));
        WifiModuleWatch watch(link);
        // A limit of 2 seconds and a read every 100 ms, in place of the 70 seconds and 1000 ms of
        // production. The 8000 ms wait below must stay longer than this limit.
        watch.setTiming({2, 100});
        QSignalSpy left(&watch, &WifiModuleWatch::secondsLeft);
        QSignalSpy finished(&watch, &WifiModuleWatch::finished);
        QVERIFY(watch.start(login));
        QVERIFY(finished.wait(8000));
        QCOMPARE(int(finished.at(0).at(0).value<WifiModuleWatch::Outcome>()), outcome);
        // The countdown begins with the full limit, before any second has passed.
        QCOMPARE(left.first().at(0).toInt(), 2);
        // Shows that the request did reach the unit, so the time-out comes from the missing answer
        // and not from a request that was never sent.
        if (answer == QLatin1String("never"))
            QVERIFY(unit.output().contains(QLatin1String("wifi module update requested")));
    }
};

// Runs without a GUI, but with the application object and event loop that the signals, spies and
// waits need.
QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
