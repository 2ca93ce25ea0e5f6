/*
 * Checks the firmware update rules with values built in the code, without a network or a unit. Qt
 * Test calls each private slot; where a slot has a partner ending in _data, that partner runs
 * first to fill a table, and the slot then runs once per row, fetching columns by name. Names and
 * types in addColumn and QFETCH must therefore agree. Catalogue values are judged before they
 * reach FirmwareCache, whose line positions depend on them holding no line breaks. The later slots
 * cover sending an image, judging its text, verifying a signature and reading command word
 * characters.
 */
#include "firmware/Catalogue.h"
#include "firmware/FirmwareCache.h"
#include "firmware/ImageTransfer.h"
#include "firmware/ReleaseSignature.h"
#include "firmware/IntelHex.h"
#include "support/PublisherKey.h"
#include "unit/CommandWord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The update rules that need no peer: generations, number formats, the cache file's lines,
// the image's blocks and reports, the HEX check, the installer signature, the command word.
class TestFirmware : public QObject
{
    Q_OBJECT
private slots:
    // The rows sit on both sides of each boundary: 499 is still generation 4, 500 belongs to none,
    // 501 starts generation 5. The hundreds listed here have no generation, so a plain division by
    // 100 would not pass.
    void generation_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("generation"); // 0: none
        for (auto [fw, g] : {std::pair{0, 0}, {200, 0}, {201, 4}, {412, 4}, {499, 4}, {500, 0}, {501, 5}, {599, 5},
                             {600, 0}, {601, 6}, {699, 6}, {700, 0}, {1203, 0}})
            QTest::newRow(qPrintable(QString::number(fw))) << fw << g;
    }
    void generation()
    {
        QFETCH(int, firmware);
        QFETCH(int, generation);
        // An absent generation is folded into 0, which works as the table's mark for none because
        // no row expects a real generation 0.
        QCOMPARE(Catalogue::generationFor(firmware).value_or(0), generation);
    }

    void numberFormats()
    {
        // The text form puts the dot after the first digit and keeps the rest as it is, so "412"
        // gives 4.12 and "1203" gives 1.203. With fewer than two digits there is nothing to put
        // behind the dot, and the result is "0".
        QCOMPARE(Catalogue::formatFirmwareNumber(QStringLiteral("412")), QStringLiteral("4.12"));
        QCOMPARE(Catalogue::formatFirmwareNumber(QStringLiteral("4")), QStringLiteral("0"));
        QCOMPARE(Catalogue::formatFirmwareNumber(QString()), QStringLiteral("0"));
        QCOMPARE(Catalogue::formatFirmwareNumber(QStringLiteral("1203")), QStringLiteral("1.203"));
        // The integer form counts in hundredths and pads them to two digits: 302 is 3 and 02, and
        // 5 is 0 and 05. Without the padding, 302 would read as 3.2.
        QCOMPARE(Catalogue::firmwareVersionText(412), QStringLiteral("4.12"));
        QCOMPARE(Catalogue::firmwareVersionText(5), QStringLiteral("0.05"));
        QCOMPARE(Catalogue::firmwareVersionText(302), QStringLiteral("3.02"));
        QCOMPARE(Catalogue::firmwareVersionText(-5), QString()); // only a hand-edited cache holds one
        QCOMPARE(Catalogue::firmwareVersionText(100000), QString());
    }

    // A catalogue name becomes a file of the update folder, or nothing: never a file elsewhere,
    // never one of the program's resources (":name"), never a device.
    void catalogueNames_data()
    {
        // Only the part after the last slash or backslash counts, and both separators apply on
        // every platform. That part is then accepted whole or refused whole; it is never repaired,
        // so "image.hex." gives nothing rather than "image.hex".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("local"); // empty: refused
        QTest::newRow("plain") << "firmware-303.hex" << "firmware-303.hex";
        QTest::newRow("in a server folder") << "fw/v412.hex" << "v412.hex";
        QTest::newRow("up and back") << "a/../b.hex" << "b.hex";
        QTest::newRow("Windows separators") << "..\\..\\evil.exe" << "evil.exe";
        QTest::newRow("UNC path") << "\\\\server\\share\\x.hex" << "x.hex";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        QTest::newRow("resource path") << ":evil.hex" << "";
        QTest::newRow("drive") << "C:x.exe" << "";
        // The colon goes away with the folder part, which leaves the plain name x.exe. In
        // "C:x.exe" no separator follows the colon, so it stays in the name and the name is
        // refused.
        QTest::newRow("drive and folder") << "C:\\Windows\\x.exe" << "x.exe";
        QTest::newRow("stream") << "x.hex:hidden" << "";
        QTest::newRow("up") << ".." << "";
        QTest::newRow("only dots") << "...." << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("ends in a separator") << "fw/" << "";
        QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b.hex") << "";
        QTest::newRow("CR LF inside") << "a\r\nb.hex" << "";
        QTest::newRow("trailing dot") << "image.hex." << "";
        QTest::newRow("trailing space") << "image.hex " << "";
        QTest::newRow("device") << "CON" << "";
        // An extension does not free a device name: Windows still takes nul.hex for the device
        // NUL.
        QTest::newRow("device with extension") << "nul.hex" << "";
        QTest::newRow("serial port") << "com1.bin" << "";
        // The comparison covers the whole name before the dot, so a name that merely begins with
        // "con" passes.
        QTest::newRow("near a device") << "console.hex" << "console.hex";
        // 296 letters and ".hex" make 300 characters, which is refused; the next row's 196 and 4
        // make 200, which is accepted. The length limit has to lie between the two.
        QTest::newRow("300 characters") << QString(296, u'a') + ".hex" << "";
        QTest::newRow("200 characters") << QString(196, u'a') + ".hex" << QString(196, u'a') + ".hex";
    }
    void catalogueNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, local);
        QCOMPARE(Catalogue::localName(name), local);
        if (local.isEmpty()) {
            // The refusal message is text to show, so it must stay on one line and free of NUL
            // even when the refused name holds such characters, as the CR LF and NUL rows do.
            const QString said = Catalogue::unusableName(name).en;
            QVERIFY(!said.contains(u'\n') && !said.contains(u'\r') && !said.contains(QChar(0)));
        } else {
            QTemporaryDir folder;
            const QString path = QDir(folder.path()).filePath(local);
            // The file's parent must be the update folder itself, not just some folder below it,
            // so a name that kept a separator would fail here.
            QVERIFY(QFileInfo(path).absolutePath() == QFileInfo(folder.path()).absoluteFilePath());
        }
    }

    // Values that would move the cache file's lines, and numbers that are no versions, refuse the catalogue.
    void catalogueValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ordinary") << "ver_name" << "2.10" << false;
        QTest::newRow("line break in the version name") << "ver_name" << "2.10\r\nFRN_999" << true;
        QTest::newRow("line break in a file name") << "file" << "a\r\nb.hex" << true;
        QTest::newRow("line break in the installer") << "file_name" << "setup\n.sh" << true;
        QTest::newRow("negative application version") << "last_ver" << "-5" << true;
        QTest::newRow("absurd application version") << "last_ver" << "123456" << true;
        QTest::newRow("firmware number not digits") << "number" << "4.12" << true;
        QTest::newRow("firmware number too long") << "number" << "41234" << true;
        // The functions text is the one value allowed to hold line breaks: it comes last in the
        // cache file, where extra lines push no other field out of place.
        QTest::newRow("new functions on lines") << "new_functions" << "one\ntwo" << false;
    }
    void catalogueValues()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, refused);
        // Each row changes one value of an otherwise acceptable entry, so a refusal can come only
        // from the value under test.
        Catalogue::Entries e;
        e.newVersion = 210;
        e.firmware[0] = {QStringLiteral("303"), QStringLiteral("firmware-303.hex")};
        // The column name picks the field to set. A name matched by none of the branches ends up
        // in newFunctions, so a new row for another field needs a branch of its own.
        if (column == QLatin1String("ver_name"))
            e.versionName = value;
        else if (column == QLatin1String("file"))
            e.firmware[1].file = value;
        else if (column == QLatin1String("file_name"))
            e.installerFile = value;
        else if (column == QLatin1String("last_ver"))
            e.newVersion = value.toInt();
        else if (column == QLatin1String("number"))
            e.firmware[2].number = value;
        else
            e.newFunctions = value;
        QCOMPARE(Catalogue::problemIn(e).has_value(), refused);
    }

    // Written and read back by the line rules; seven lines of new functions come back as five.
    void cacheRoundTrip()
    {
        FirmwareCache::Data d;
        d.firmwareNumber = 412;
        d.newVersion = 210;
        d.versionName = QStringLiteral("2.10");
        d.installerFile = QStringLiteral("setup210.sh");
        d.firmware = {{{QStringLiteral("413"), QStringLiteral("a.hex")}, {QStringLiteral("4"), QStringLiteral("b.hex")}, {}}};
        d.wifiVersion = QStringLiteral("1.0.4");
        d.newFunctions = QStringLiteral("one\r\ntwo\nthree\nfour\nfive\nsix\nseven");
        const QByteArray bytes = FirmwareCache::content(d);
        // The order is fixed: four lines without a prefix, three FRN_ and FRF_ pairs, WFF_, then
        // FRU_ with the first line of the functions. An unused firmware slot still writes its two
        // prefixes, which keeps later lines at their numbers.
        QVERIFY(bytes.startsWith("412\r\n210\r\n2.10\r\nsetup210.sh\r\nFRN_413\r\nFRF_a.hex\r\nFRN_4\r\nFRF_b.hex\r\nFRN_\r\nFRF_\r\nWFF_1.0.4\r\nFRU_one\r\ntwo"));
        const QStringList lines = FirmwareCache::lines(d);
        // Eleven lines come before the functions text and its seven lines follow: 11 + 7 = 18.
        // Mixed LF and CR LF in the text count alike as line ends.
        QCOMPARE(lines.size(), 18);
        QCOMPARE(lines.at(17), QStringLiteral("seven"));

        FirmwareCache::Data back;
        QString label;
        // The functions text goes to the label, not into back, and is cut to five lines on
        // reading; the file itself keeps all seven.
        FirmwareCache::apply(lines, back, label);
        QCOMPARE(back.firmwareNumber, 412);
        QCOMPARE(back.newVersion, 210);
        QCOMPARE(back.versionName, QString()); // not restored
        QCOMPARE(back.installerFile, QStringLiteral("setup210.sh"));
        QCOMPARE(back.firmware[0].number, QStringLiteral("413"));
        QCOMPARE(back.firmware[1].file, QStringLiteral("b.hex"));
        QCOMPARE(back.wifiVersion, QStringLiteral("1.0.4"));
        QCOMPARE(label, QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\nfive"));
    }

    void cacheLinesWithoutPrefixOrShort()
    {
        FirmwareCache::Data d;
        d.firmware[0] = {QStringLiteral("411"), QStringLiteral("keep.hex")};
        QString label = QStringLiteral("before");
        // Line 4 lacks its prefix, line 5 has it; no line 11: the label stays.
        FirmwareCache::apply({QStringLiteral("x"), QStringLiteral("209"), QString(), QStringLiteral("inst"),
                              QStringLiteral("XXX_999"), QStringLiteral("FRF_new.hex")},
                             d, label);
        // Line numbers here count from zero. Every line is judged by itself: "x" fails as a number
        // and changes nothing, while "209" next to it is taken.
        QCOMPARE(d.firmwareNumber, 0); // not a number: unchanged
        QCOMPARE(d.newVersion, 209);
        QCOMPARE(d.firmware[0].number, QStringLiteral("411"));
        QCOMPARE(d.firmware[0].file, QStringLiteral("new.hex"));
        QCOMPARE(label, QStringLiteral("before"));
        // A one-line functions text: the label is that line and CR LF.
        FirmwareCache::apply(FirmwareCache::lines(FirmwareCache::Data{}), d, label);
        QCOMPARE(label, QStringLiteral("\r\n"));
        // A negative or absurd number is no version: not taken.
        d.firmwareNumber = 302;
        // Both fields get valid values first, so that a refused line shows as an unchanged 302 and
        // 210 rather than as a zero.
        d.newVersion = 210;
        FirmwareCache::apply({QStringLiteral("-5"), QStringLiteral("99999")}, d, label);
        QCOMPARE(d.firmwareNumber, 302);
        QCOMPARE(d.newVersion, 210);
    }

    // A line break in a one-line value stays on its line: every later field is where it belongs.
    void cacheKeepsOneValueALine()
    {
        FirmwareCache::Data d;
        d.firmware[0] = {QStringLiteral("303"), QStringLiteral("a\r\nb.hex")};
        d.wifiVersion = QStringLiteral("1.0\n5");
        d.newFunctions = QStringLiteral("news");
        const QStringList lines = FirmwareCache::splitLines(FirmwareCache::content(d));
        // Eleven fixed lines and one line of functions make 12. Had the break in "a\r\nb.hex" been
        // written out, there would be more, and WFF_ would no longer be at index 10.
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.at(10), QStringLiteral("WFF_1.0 5"));
        QCOMPARE(lines.at(11), QStringLiteral("FRU_news"));
    }

    void blocksAndPercentages()
    {
        // Blocks hold 256 bytes and a last partial one counts in full: 1000 / 256 is 3.9, so 4
        // blocks, while 512 fills exactly 2. An empty image has none.
        QCOMPARE(ImageTransfer::totalChunks(1000), 4);
        QCOMPARE(ImageTransfer::totalChunks(512), 2);
        QCOMPARE(ImageTransfer::totalChunks(0), 0);
        QList<int> shown;
        // Positions are bytes sent so far, and the percentage is rounded down: 256 of 1000 is 25.6
        // and shows 25, 768 is 76.8 and shows 76. So 100 appears only once the last byte is
        // counted.
        for (qint64 pos : {256, 512, 768, 1000})
            shown << ImageTransfer::uploadPercent(pos, 1000);
        QCOMPARE(shown, (QList<int>{25, 51, 76, 100}));
    }

    void programmingReports_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("finished");
        // A report is A0 77, then the percentage as a plain byte (0x10 is 16), then a byte that is
        // 1 when finished. The length is passed explicitly because the closing zero byte would
        // otherwise end the string early.
        QTest::newRow("16 %") << QByteArray("\xa0\x77\x10\x00", 4) << true << 16 << false;
        QTest::newRow("85 %") << QByteArray("\xa0\x77\x55\x00", 4) << true << 85 << false;
        QTest::newRow("done") << QByteArray("\xa0\x77\x64\x01", 4) << true << 100 << true;
        // The bytes after the wrong header would mean 100 % and finished. An invalid report must
        // still give 0 and false, so that a caller reading only those fields sees no success.
        QTest::newRow("A0 78") << QByteArray("\xa0\x78\x64\x01", 4) << false << 0 << false;
        QTest::newRow("short") << QByteArray("\xa0\x77\x10", 3) << false << 0 << false;
    }
    void programmingReports()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(int, percent);
        QFETCH(bool, finished);
        const ImageTransfer::Report r = ImageTransfer::parseReport(bytes);
        QCOMPARE(r.valid, valid);
        QCOMPARE(r.percent, percent);
        QCOMPARE(r.finished, finished);
    }

    void intelHex_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        // A record is a byte count, a two-byte address, a type, the data and a checksum that makes
        // the sum of all bytes 0 modulo 256. Here 0x10 announces 16 data bytes. The end record
        // adds up as 01 + FF = 0x100.
        const QByteArray data = ":10010000214601360121470136007EFE09D2190140\r\n";
        const QByteArray end = ":00000001FF\r\n";
        QTest::newRow("whole") << data + data + end << true;
        QTest::newRow("trailing empty lines") << data + end + "\r\n\r\n" << true;
        // Intact records are not enough: without the end record the file may have been cut between
        // two lines, which no checksum would reveal.
        QTest::newRow("no end record") << data + data << false;
        QTest::newRow("cut in a record") << data + data.left(20) << false;
        QTest::newRow("bad checksum") << QByteArray(":10010000214601360121470136007EFE09D2190141\r\n") + end << false;
        QTest::newRow("not hex") << QByteArray(":1001000021460136012147013600ZZFE09D2190140\r\n") + end << false;
        QTest::newRow("length disagrees") << QByteArray(":0F010000214601360121470136007EFE09D2190140\r\n") + end << false;
        QTest::newRow("after the end") << data + end + data << false;
        QTest::newRow("empty") << QByteArray() << false;
        // fromHex() would skip these characters and read the rest as a valid record.
        QTest::newRow("a letter for a digit") << QByteArray(":G0000001FF\r\n") << false;
        QTest::newRow("a colon for a digit") << QByteArray(":00:00001FF\r\n") << false;
        // Without the X, the digits read from the right give 04 00 00 00 01 02 03 04 F2, whose sum
        // is 0x100, a correct record. Only a check of each character finds the damage.
        QTest::newRow("a letter in the data") << QByteArray(":X400000001020304F2\r\n") + end << false;
        QTest::newRow("space inside a record") << QByteArray(":10010000214601360121 470136007EFE09D2190140\r\n") + end << false;
        // Whole lines: spaces beyond any piece size still belong to the record's line.
        QTest::newRow("1,100 spaces after a record") << data.left(data.size() - 2) + QByteArray(1100, ' ') + "\r\n" + end << false;
        QTest::newRow("a space after a record") << data.left(data.size() - 2) + " \r\n" + end << false;
        QTest::newRow("lines ended by LF alone") << data.left(data.size() - 2) + "\n" + end.left(end.size() - 2) + "\n" << true;
        // A byte count of 255 gives the longest record: 255 data bytes and 5 others are 260 bytes,
        // or 520 digits, plus the colon makes 521 characters. This row has 601.
        QTest::newRow("a record over 521 characters") << ":" + QByteArray(600, '0') + "\r\n" + end << false;
    }
    void intelHex()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QCOMPARE(!IntelHex::problemInText(text).has_value(), ok);
    }

    // The refusal names the line that is damaged: a line is a line, however long.
    void intelHexNamesTheLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        const QByteArray data = ":10010000214601360121470136007EFE09D2190140";
        // The Z stands in the third line, after two intact records, so both the count and its
        // start at 1 are checked.
        QTest::newRow("third line") << data + "\r\n" + data + "\r\n:10010000Z1460136012147013600\r\n:00000001FF\r\n" << 3;
        QTest::newRow("a long first line") << data + QByteArray(3000, ' ') + "\r\n" + data + "\r\n:00000001FF\r\n" << 1;
    }
    void intelHexNamesTheLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("image.hex")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what QFile still buffers; problemInFile opens the file by name and
        // would otherwise possibly find it incomplete.
        file.close();
        const auto problem = IntelHex::problemInFile(file.fileName());
        QVERIFY(problem);
        QVERIFY2(problem->en.contains(QStringLiteral("(line %1)").arg(line)), qPrintable(problem->en));
    }

    void signature()
    {
        const PublisherKey publisher;
        const QByteArray file = QByteArrayLiteral("#!/bin/sh\necho installed\n");
        const QByteArray sig = publisher.sign(file);
        const QString key = publisher.publicBase64();
        using V = ReleaseSignature::Verdict;
        QCOMPARE(ReleaseSignature::verify(file, sig, key), V::Good);
        QByteArray tampered = file;
        // Changes one byte, the b of /bin, and keeps the length, so only the signature can tell
        // the two files apart.
        tampered[3] = 'X';
        QCOMPARE(ReleaseSignature::verify(tampered, sig, key), V::BadSignature);
        // A signature of the wrong length counts as a bad one. A missing key and an undecodable
        // key have verdicts of their own, so the cause is not mistaken for a damaged download.
        QCOMPARE(ReleaseSignature::verify(file, sig.left(10), key), V::BadSignature);
        QCOMPARE(ReleaseSignature::verify(file, sig, QString()), V::NoKey);
        QCOMPARE(ReleaseSignature::verify(file, sig, QStringLiteral("not base64!")), V::BadKey);
    }

    void commandWordPositions()
    {
        using namespace CommandWord;
        // The flag is the sixth character, so a word of five has no such position and reads as not
        // requested.
        QVERIFY(configModeRequested(QStringLiteral("000001")));
        QVERIFY(!configModeRequested(QStringLiteral("00000"))); // too short: not set
        using W = WifiModuleUpdate;
        // The seventh character decides: 0 is succeeded, 2 is failed and 1 is still pending.
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("0000000000000000")), W::Succeeded);
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("0000002000000000")), W::Failed);
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("0000001000000000")), W::Pending);
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("0000001")), W::Pending); // 7 characters: not judged
        // Eight characters are enough for a judgement. A shorter word, the empty one included,
        // stays Pending, so a truncated answer is never taken for a success.
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("00000000")), W::Succeeded);
        QCOMPARE(wifiModuleUpdateState(QString()), W::Pending);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFirmware)
#include "tst_firmware.moc"
