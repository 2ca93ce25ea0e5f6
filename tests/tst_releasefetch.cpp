// Downloads replace the previous image and its manifest only as a whole, checked pair, whatever
// the update server does: checked against a fake FTPS server that misbehaves on purpose.
#include "cloud/DatabaseLink.h"
#include "firmware/UpdateService.h"
#include "support/FakeFtpsServer.h"
#include "support/PublisherKey.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, so a missing image or manifest fails the later
// comparisons with non-empty content.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folders are made first because QFile does not create them; existing content is
// truncated, not appended to.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestReleaseFetch : public QObject
{
    Q_OBJECT
private slots:
    // Each row names one server fault and a fragment of the message expected for it; an empty
    // fragment selects the success branch of the test.
    void previousPairStaysUnlessTheNewOneIsWhole_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said"); // empty: the new pair replaces the old
        QTest::newRow("a whole, signed pair") << "none" << QString();
        QTest::newRow("more bytes than announced") << "longer" << "more than the 3000 bytes the server announced";
        QTest::newRow("the server lost between the image and its manifest") << "lost" << "Download failed: ";
        QTest::newRow("no manifest on the server") << "unsigned" << "The server offers no signature";
        // This manifest is correctly signed by the same publisher, but over 3000 bytes of 'o'
        // instead of 'n'. The lengths agree, so only checking the content can tell them apart.
        QTest::newRow("a manifest of other bytes") << "other" << "signature does not match";
    }
    void previousPairStaysUnlessTheNewOneIsWhole()
    {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        const PublisherKey publisher;
        const QString name = QStringLiteral("fw-413.hex");
        const QByteArray image(3000, 'n');
        FakeFtpsServer server;
        // The last argument is the size the server announces. In the "longer" row it sends 3100
        // bytes while still announcing 3000.
        server.serve(name, fault == QLatin1String("longer") ? image + QByteArray(100, 'x') : image, image.size());
        if (fault != QLatin1String("unsigned"))
            server.serve(ReleaseSignature::manifestName(name),
                         publisher.manifest(fault == QLatin1String("other") ? QByteArray(3000, 'o') : image, name));
        // The drop is tied to the manifest's name, so the image itself can arrive whole before the
        // connection fails.
        if (fault == QLatin1String("lost"))
            server.dropOn(ReleaseSignature::manifestName(name));

        TestDb db;
        db.exec(QStringLiteral("DELETE FROM sx_version"));
        // Row 1 offers firmware 413, one above the 412 passed to check(), while last_ver equals
        // the 209 given to UpdateService.
        db.exec(QStringLiteral("INSERT INTO sx_version (ID, last_ver, Firm_ver4, Firm_File4) VALUES (1, 209, '413', :f), (2, 0, '', ''), (3, 0, '', '')"),
                {{QStringLiteral(":f"), name}});
        QTemporaryDir folder;
        DeploymentConfig cfg = TestDb::config();
        cfg.ftp.port = server.port();
        cfg.update.folder = folder.path();
        cfg.update.publisherKey = publisher.publicBase64();
        DatabaseLink link(cfg.database);
        UpdateService updates(link, cfg, 209);
        // The pair of the last check, and the list naming it.
        const QString path = updates.imagePath(name);
        // The old image differs from the new one in length and in every byte, so a partial
        // overwrite cannot pass for either.
        const QByteArray previous(2000, 'p');
        writeFile(path, previous);
        // The manifest is stored beside the image under its full path, but signed for the bare
        // file name.
        writeFile(ReleaseSignature::manifestName(path), publisher.manifest(previous, name));
        const QByteArray previousManifest = fileBytes(ReleaseSignature::manifestName(path));
        writeFile(updates.cachePath(QStringLiteral("owner")), "the previous list");

        // The spy is connected before the check starts, so an early result is not missed.
        QSignalSpy finished(&updates, &UpdateService::checkFinished);
        updates.check(QStringLiteral("owner"), 412, QStringLiteral("1.0.0"));
        QVERIFY(finished.wait(30000));
        const auto problem = finished.at(0).at(1).value<std::optional<Bilingual>>();
        // Checked before the branches, so every row must have asked for an encrypted data channel.
        QVERIFY2(server.commands().contains(QStringLiteral("PROT P")), qPrintable(server.commands().join(u'|')));
        if (said.isEmpty()) {
            QVERIFY2(!problem, qPrintable(problem ? problem->en : QString()));
            QCOMPARE(fileBytes(path), image);
            // Verifies the new image against the manifest now on disk, which shows that both
            // halves were replaced.
            QCOMPARE(ReleaseSignature::verifyContent(image, path, publisher.publicBase64(), ReleaseSignature::Kind::UnitImage).verdict,
                     ReleaseSignature::Verdict::Good);
            return;
        }
        QVERIFY(problem);
        QVERIFY2(problem->en.contains(said) && problem->en.contains(QLatin1String("The previous file is kept")), qPrintable(problem->en));
        QCOMPARE(fileBytes(path), previous);
        QCOMPARE(fileBytes(ReleaseSignature::manifestName(path)), previousManifest);
        QCOMPARE(fileBytes(updates.cachePath(QStringLiteral("owner"))), QByteArray("the previous list"));
        // The exact listing also catches a partial download left behind under another visible
        // name.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), (QStringList{name, ReleaseSignature::manifestName(name)}));
    }
};

QTEST_GUILESS_MAIN(TestReleaseFetch)
#include "tst_releasefetch.moc"
