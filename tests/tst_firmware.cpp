/*
 * Runs Qt Test cases that feed fixed inputs to the catalogue, cache, transfer, HEX, signature and
 * command word functions and compare the answers. A slot with a twin ending in _data runs once per
 * row of that twin's table, and QFETCH pulls the row's values by column name. The cases share no
 * state: each builds its own inputs, and those that need files write them to a temporary folder of
 * their own. Two cases also start outside programs, objcopy as a second HEX reader and the release
 * signing tool, so both must be available when the tests run.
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
#include <QProcess>
#include <QTest>

// The update rules that need no peer: generations, number formats, the cache file's lines,
// the image's blocks and reports, the HEX check, the installer signature, the command word.
class TestFirmware : public QObject
{
    Q_OBJECT
private slots:
    // The rows sit on the edges of the ranges: 201 and 499 both give 4, while the round numbers
    // 200, 500, 600 and 700 give none. A change that treats 500 as the first number of generation
    // 5 fails here, since 5 starts at 501.
    void generation_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("generation"); // 0: none
        // The first element is spelled std::pair so that the plain braces after it take the same
        // type.
        for (auto [fw, g] : {std::pair{0, 0}, {200, 0}, {201, 4}, {412, 4}, {499, 4}, {500, 0}, {501, 5}, {599, 5},
                             {600, 0}, {601, 6}, {699, 6}, {700, 0}, {1203, 0}})
            QTest::newRow(qPrintable(QString::number(fw))) << fw << g;
    }
    void generation()
    {
        QFETCH(int, firmware);
        QFETCH(int, generation);
        // An empty optional becomes 0, the table's mark for no generation.
        QCOMPARE(Catalogue::generationFor(firmware).value_or(0), generation);
    }

    // Two formatters with different rules: one works on the catalogue's digits as text, the other
    // on a number. They agree on 412 but not on how they treat short input.
    void numberFormats()
    {
        QCOMPARE(Catalogue::formatFirmwareNumber(QStringLiteral("412")), QStringLiteral("4.12"));
        // One digit leaves nothing to stand after the point, so the answer is "0", the same as for
        // an empty string.
        QCOMPARE(Catalogue::formatFirmwareNumber(QStringLiteral("4")), QStringLiteral("0"));
        QCOMPARE(Catalogue::formatFirmwareNumber(QString()), QStringLiteral("0"));
        // The point goes after the first character whatever the length. Dividing by 100 would give
        // 12.03 here instead of 1.203.
        QCOMPARE(Catalogue::formatFirmwareNumber(QStringLiteral("1203")), QStringLiteral("1.203"));
        QCOMPARE(Catalogue::firmwareVersionText(412), QStringLiteral("4.12"));
        // The number form divides by 100 and pads the remainder to two digits: 5 is 0 and 05, 302
        // is 3 and 02. Without the padding 302 would read 3.2.
        QCOMPARE(Catalogue::firmwareVersionText(5), QStringLiteral("0.05"));
        QCOMPARE(Catalogue::firmwareVersionText(302), QStringLiteral("3.02"));
        QCOMPARE(Catalogue::firmwareVersionText(-5), QString()); // only a hand-edited cache holds one
        // Out of range gives an empty string, not "0", so a caller can tell it from a version.
        QCOMPARE(Catalogue::firmwareVersionText(100000), QString());
    }

    // A catalogue name becomes a file of the update folder, or nothing: never a file elsewhere,
    // never one of the program's resources (":name"), never a device.
    void catalogueNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("local"); // empty: refused
        QTest::newRow("plain") << "firmware-303.hex" << "firmware-303.hex";
        // What counts is the part after the last separator, and both slash and backslash separate
        // on every platform. The folders before it are dropped, not refused.
        QTest::newRow("in a server folder") << "fw/v412.hex" << "v412.hex";
        QTest::newRow("up and back") << "a/../b.hex" << "b.hex";
        QTest::newRow("Windows separators") << "..\\..\\evil.exe" << "evil.exe";
        QTest::newRow("UNC path") << "\\\\server\\share\\x.hex" << "x.hex";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        // A colon left in the last part refuses the name. In "C:x.exe" no separator cuts the drive
        // off, so it is refused, while "C:\Windows\x.exe" is first cut to "x.exe" and accepted.
        QTest::newRow("resource path") << ":evil.hex" << "";
        QTest::newRow("drive") << "C:x.exe" << "";
        QTest::newRow("drive and folder") << "C:\\Windows\\x.exe" << "x.exe";
        QTest::newRow("stream") << "x.hex:hidden" << "";
        QTest::newRow("up") << ".." << "";
        QTest::newRow("only dots") << "...." << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("ends in a separator") << "fw/" << "";
        // Put together from pieces because a plain C string would end at the NUL, and the row
        // would then test only "a".
        QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b.hex") << "";
        QTest::newRow("CR LF inside") << "a\r\nb.hex" << "";
        QTest::newRow("trailing dot") << "image.hex." << "";
        QTest::newRow("trailing space") << "image.hex " << "";
        QTest::newRow("device") << "CON" << "";
        // An extension does not free a device name: "nul.hex" is refused like "CON", in either
        // case of letters. The row with "console.hex" guards the other side, where a name merely
        // begins like a device.
        QTest::newRow("device with extension") << "nul.hex" << "";
        QTest::newRow("serial port") << "com1.bin" << "";
        QTest::newRow("console input") << "CONIN$" << "";
        QTest::newRow("console output, any case") << "conout$.hex" << "";
        QTest::newRow("clock") << "CLOCK$" << "";
        // From here on come characters that are invisible or change how the name is displayed. An
        // ordinary space inside the name and letters beyond ASCII stay allowed, so the rule cannot
        // be narrowed to ASCII only.
        QTest::newRow("C1 control") << QStringLiteral("image\u0085.hex") << "";
        QTest::newRow("right-to-left override") << QStringLiteral("image\u202Exeh.exe") << "";
        QTest::newRow("zero-width space") << QStringLiteral("image\u200B.hex") << "";
        QTest::newRow("no-break space") << QStringLiteral("image\u00A0.hex") << "";
        QTest::newRow("line separator") << QStringLiteral("image\u2028.hex") << "";
        QTest::newRow("a plain space inside") << "image 303.hex" << "image 303.hex";
        QTest::newRow("letters beyond ASCII") << "obraz-żółw.hex" << "obraz-żółw.hex";
        QTest::newRow("near a device") << "console.hex" << "console.hex";
        // 296 letters and the 4 of ".hex" make 300 characters, which is refused; 196 and 4 make
        // 200, which must pass. The length limit has to lie between the two.
        QTest::newRow("300 characters") << QString(296, u'a') + ".hex" << "";
        QTest::newRow("200 characters") << QString(196, u'a') + ".hex" << QString(196, u'a') + ".hex";
    }
    void catalogueNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, local);
        QCOMPARE(Catalogue::localName(name), local);
        if (local.isEmpty()) {
            const QString said = Catalogue::unusableName(name).en;
            // The refusal message may mention the bad name, but must not carry its line breaks,
            // NUL or direction override into the text shown to the user.
            QVERIFY(!said.contains(u'\n') && !said.contains(u'\r') && !said.contains(QChar(0)) && !said.contains(QChar(0x202E)));
        } else {
            QTemporaryDir folder;
            const QString path = QDir(folder.path()).filePath(local);
            // QDir::filePath() returns an absolute name unchanged and ignores the folder.
            // Comparing the parent folder therefore catches a local name that is absolute or still
            // holds a folder part.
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
        // Numbers travel through the value column as text and are converted in the test, so "-5"
        // arrives in newVersion as -5.
        QTest::newRow("negative application version") << "last_ver" << "-5" << true;
        QTest::newRow("absurd application version") << "last_ver" << "123456" << true;
        QTest::newRow("firmware number not digits") << "number" << "4.12" << true;
        QTest::newRow("firmware number too long") << "number" << "41234" << true;
        // This is the one text field where line breaks are allowed.
        QTest::newRow("new functions on lines") << "new_functions" << "one\ntwo" << false;
    }
    void catalogueValues()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(bool, refused);
        Catalogue::Entries e;
        // Starts from entries that are accepted as they stand, then changes a single field, so a
        // refusal can be traced to that field.
        e.newVersion = 210;
        e.firmware[0] = {QStringLiteral("303"), QStringLiteral("firmware-303.hex")};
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
        // Only whether there is a problem is compared, not its wording.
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
        // The third entry is left empty on purpose. It must still write its FRN_ and FRF_ lines,
        // because the reader finds fields by line position.
        d.firmware = {{{QStringLiteral("413"), QStringLiteral("a.hex")}, {QStringLiteral("4"), QStringLiteral("b.hex")}, {}}};
        d.wifiVersion = QStringLiteral("1.0.4");
        // Mixes CR LF with bare LF: both have to count as one line end when the text is split.
        d.newFunctions = QStringLiteral("one\r\ntwo\nthree\nfour\nfive\nsix\nseven");
        const QByteArray bytes = FirmwareCache::content(d);
        QVERIFY(bytes.startsWith("412\r\n210\r\n2.10\r\nsetup210.sh\r\nFRN_413\r\nFRF_a.hex\r\nFRN_4\r\nFRF_b.hex\r\nFRN_\r\nFRF_\r\nWFF_1.0.4\r\nFRU_one\r\ntwo"));
        const QStringList lines = FirmwareCache::lines(d);
        // Four plain lines, three pairs of FRN_ and FRF_, one WFF_ and seven lines of functions: 4
        // + 6 + 1 + 7 = 18. The FRU_ prefix stands on the first functions line alone, so index 17
        // holds a bare "seven".
        QCOMPARE(lines.size(), 18);
        QCOMPARE(lines.at(17), QStringLiteral("seven"));

        FirmwareCache::Data back;
        QString label;
        FirmwareCache::apply(lines, back, label);
        QCOMPARE(back.firmwareNumber, 412);
        QCOMPARE(back.newVersion, 210);
        QCOMPARE(back.versionName, QString()); // not restored
        QCOMPARE(back.installerFile, QStringLiteral("setup210.sh"));
        QCOMPARE(back.firmware[0].number, QStringLiteral("413"));
        QCOMPARE(back.firmware[1].file, QStringLiteral("b.hex"));
        QCOMPARE(back.wifiVersion, QStringLiteral("1.0.4"));
        // With all five lines present they are joined by CR LF and nothing follows the last one.
        // Compare the one-line case in the next test, which does end in CR LF.
        QCOMPARE(label, QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\nfive"));
    }

    // A line that cannot be used leaves its own field as it was and does not stop the lines after
    // it from being read. A list that ends early is accepted too.
    void cacheLinesWithoutPrefixOrShort()
    {
        FirmwareCache::Data d;
        d.firmware[0] = {QStringLiteral("411"), QStringLiteral("keep.hex")};
        QString label = QStringLiteral("before");
        // Line 4 lacks its prefix, line 5 has it; no line 11: the label stays.
        FirmwareCache::apply({QStringLiteral("x"), QStringLiteral("209"), QString(), QStringLiteral("inst"),
                              QStringLiteral("XXX_999"), QStringLiteral("FRF_new.hex")},
                             d, label);
        QCOMPARE(d.firmwareNumber, 0); // not a number: unchanged
        QCOMPARE(d.newVersion, 209);
        QCOMPARE(d.firmware[0].number, QStringLiteral("411"));
        // Number and file of one entry are taken independently: the number keeps its old 411 while
        // the file is replaced.
        QCOMPARE(d.firmware[0].file, QStringLiteral("new.hex"));
        QCOMPARE(label, QStringLiteral("before"));
        // A one-line functions text: the label is that line and CR LF.
        FirmwareCache::apply(FirmwareCache::lines(FirmwareCache::Data{}), d, label);
        // Default data still gives a functions line, holding only its prefix. The label is
        // therefore replaced by an empty line and CR LF, and "before" is gone.
        QCOMPARE(label, QStringLiteral("\r\n"));
        // A negative or absurd number is no version: not taken.
        d.firmwareNumber = 302;
        // Set again because the previous call to apply() may have changed these fields.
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
        // 4 + 6 + 1 + 1 = 12. If the breaks in the file name and the Wi-Fi version were written
        // out, the count would grow and FRU_ would leave index 11.
        QCOMPARE(lines.size(), 12);
        // The line feed was turned into a space, so the value is altered but keeps its place.
        QCOMPARE(lines.at(10), QStringLiteral("WFF_1.0 5"));
        QCOMPARE(lines.at(11), QStringLiteral("FRU_news"));
    }

    void blocksAndPercentages()
    {
        // Blocks are 256 bytes and a partial last one counts: 1000 bytes are three full blocks and
        // one of 232. An empty image has no blocks.
        QCOMPARE(ImageTransfer::totalChunks(1000), 4);
        QCOMPARE(ImageTransfer::totalChunks(512), 2);
        QCOMPARE(ImageTransfer::totalChunks(0), 0);
        QList<int> shown;
        // The positions are bytes sent so far, so the last is 1000, the image's size, and not
        // 1024.
        for (qint64 pos : {256, 512, 768, 1000})
            shown << ImageTransfer::uploadPercent(pos, 1000);
        // Percentages are cut, not rounded: 256 of 1000 is 25.6 and shows 25, 768 is 76.8 and
        // shows 76. The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(shown, (QList<int>{25, 51, 76, 100}));
    }

    void programmingReports_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("finished");
        // The length is given because the bytes can end in a zero, which a C string would drop.
        // The third byte is the percentage itself, 0x10 being 16, and a fourth byte of 1 means
        // finished.
        QTest::newRow("16 %") << QByteArray("\xa0\x77\x10\x00", 4) << true << 16 << false;
        QTest::newRow("85 %") << QByteArray("\xa0\x77\x55\x00", 4) << true << 85 << false;
        QTest::newRow("done") << QByteArray("\xa0\x77\x64\x01", 4) << true << 100 << true;
        // Carries 0x64 and 1 like the finished report, yet must give 0 and not finished: fields of
        // an invalid report stay at their defaults.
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
        // Sixteen data bytes (0x10) at address 0x0100, type 00, checksum 0x40. The bytes of a
        // valid record, checksum included, add up to a multiple of 256; for the end record below,
        // 0x01 + 0xFF = 0x100.
        const QByteArray data = ":10010000214601360121470136007EFE09D2190140\r\n";
        const QByteArray end = ":00000001FF\r\n";
        QTest::newRow("whole") << data + data + end << true;
        QTest::newRow("trailing empty lines") << data + end + "\r\n\r\n" << true;
        // A file that stops between two good records looks intact line by line; only the missing
        // end record shows that it was cut.
        QTest::newRow("no end record") << data + data << false;
        QTest::newRow("cut in a record") << data + data.left(20) << false;
        QTest::newRow("bad checksum") << QByteArray(":10010000214601360121470136007EFE09D2190141\r\n") + end << false;
        QTest::newRow("not hex") << QByteArray(":1001000021460136012147013600ZZFE09D2190140\r\n") + end << false;
        // The count says 15 bytes while 16 follow.
        QTest::newRow("length disagrees") << QByteArray(":0F010000214601360121470136007EFE09D2190140\r\n") + end << false;
        QTest::newRow("after the end") << data + end + data << false;
        QTest::newRow("empty") << QByteArray() << false;
        // fromHex() would skip these characters and read the rest as a valid record.
        QTest::newRow("a letter for a digit") << QByteArray(":G0000001FF\r\n") << false;
        // Skipping the second colon would leave 0000001FF, which fromHex() reads from the right as
        // 00 00 00 01 FF, a correct end record. The digits must therefore be checked before they
        // are decoded.
        QTest::newRow("a colon for a digit") << QByteArray(":00:00001FF\r\n") << false;
        QTest::newRow("a letter in the data") << QByteArray(":X400000001020304F2\r\n") + end << false;
        QTest::newRow("space inside a record") << QByteArray(":10010000214601360121 470136007EFE09D2190140\r\n") + end << false;
        // Whole lines: spaces beyond any piece size still belong to the record's line.
        QTest::newRow("1,100 spaces after a record") << data.left(data.size() - 2) + QByteArray(1100, ' ') + "\r\n" + end << false;
        QTest::newRow("a space after a record") << data.left(data.size() - 2) + " \r\n" + end << false;
        QTest::newRow("lines ended by LF alone") << data.left(data.size() - 2) + "\n" + end.left(end.size() - 2) + "\n" << true;
        // The count byte allows at most 255 data bytes, so a record is at most 1 + 2 * (1 + 2 + 1
        // + 255 + 1) = 521 characters with its colon.
        QTest::newRow("a record over 521 characters") << ":" + QByteArray(600, '0') + "\r\n" + end << false;
        // Every line a record; each record of a length its type carries.
        QTest::newRow("a line of spaces") << data + "   \r\n" + end << false;
        QTest::newRow("a line of a tab") << data + "\t\r\n" + end << false;
        QTest::newRow("a line of text") << data + "hello\r\n" + end << false;
        // Empty lines are accepted after the end record, as a row above shows, but not before it.
        QTest::newRow("an empty line before the end") << data + "\r\n" + end << false;
        // The checksums in these rows are right, here 0x01 + 0x01 + 0xAA + 0x54 = 0x100, so the
        // refusal has to come from the length or the type. Keep them right when adding a row, or
        // it will pass for the wrong reason.
        QTest::newRow("end record with data") << data + QByteArray(":01000001AA54\r\n") << false;
        QTest::newRow("extended linear address of 4 bytes") << data + ":0400000400000000F8\r\n" + end << false;
        QTest::newRow("extended linear address of 2 bytes") << data + ":020000040000FA\r\n" + end << true;
        QTest::newRow("extended segment address of 1 byte") << data + ":0100000200FD\r\n" + end << false;
        QTest::newRow("start segment address of 2 bytes") << data + ":020000030000FB\r\n" + end << false;
        QTest::newRow("start segment address of 4 bytes") << data + ":0400000300003800C1\r\n" + end << true;
        QTest::newRow("start linear address of 2 bytes") << data + ":020000050000F9\r\n" + end << false;
        QTest::newRow("record type 6") << data + ":00000006FA\r\n" + end << false;
        QTest::newRow("lower-case digits") << data.toLower() + end << true;
    }
    // Our check, and GNU objcopy's Intel HEX reader as the reference: nothing it refuses is ever
    // taken (where the two differ, ours is the stricter: a missing end record, records after it).
    void intelHex()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QCOMPARE(!IntelHex::problemInText(text).has_value(), ok);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("image.hex")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing flushes the buffer; objcopy opens the same path as a separate process and would
        // otherwise see an incomplete file.
        file.close();
        QProcess reference;
        reference.start(QStringLiteral("objcopy"), {QStringLiteral("-I"), QStringLiteral("ihex"), QStringLiteral("-O"), QStringLiteral("binary"),
                                                   file.fileName(), dir.filePath(QStringLiteral("image.bin"))});
        QVERIFY2(reference.waitForFinished(10000), "objcopy (binutils) is needed as the reference parser");
        // A crash of the reference counts as a refusal, as does a non-zero exit code.
        const bool referenceTakes = reference.exitStatus() == QProcess::NormalExit && reference.exitCode() == 0;
        // The comparison goes one way. If objcopy refuses, the row must expect a refusal as well;
        // if objcopy accepts, nothing more is asked.
        if (!referenceTakes)
            QVERIFY2(!ok, qPrintable(QString::fromLocal8Bit(reference.readAllStandardError())));
    }

    // The refusal names the line that is damaged: a line is a line, however long.
    void intelHexNamesTheLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        const QByteArray data = ":10010000214601360121470136007EFE09D2190140";
        QTest::newRow("third line") << data + "\r\n" + data + "\r\n:10010000Z1460136012147013600\r\n:00000001FF\r\n" << 3;
        // 43 characters of record and 3000 spaces form one line. A reader that took the file in
        // fixed pieces and counted each as a line would report a number other than 1.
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
        file.close();
        const auto problem = IntelHex::problemInFile(file.fileName());
        // A failed QVERIFY leaves the function, so the message below is not read from an empty
        // optional.
        QVERIFY(problem);
        QVERIFY2(problem->en.contains(QStringLiteral("(line %1)").arg(line)), qPrintable(problem->en));
    }

    // The manifest vouches for the file's kind, name and bytes, signed as a whole.
    void manifestVouchesForWhatAFileIs_data()
    {
        using V = ReleaseSignature::Verdict;
        using K = ReleaseSignature::Kind;
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("verdict");
        const PublisherKey publisher;
        const QString key = publisher.publicBase64();
        const QByteArray image = QByteArrayLiteral(":00000001FF\r\n");
        const QByteArray good = publisher.manifest(image, QStringLiteral("fw-303.hex"), K::UnitImage, 303);
        // Kind and verdict are stored as int, matching the columns, and are turned back into enums
        // or compared as int in the test.
        const auto row = [&](const char* tag, const QByteArray& content, const QByteArray& manifest, const QString& k, K kind,
                             const QString& name, V verdict) { QTest::newRow(tag) << content << manifest << k << int(kind) << name << int(verdict); };
        QByteArray tampered = image;
        // Turns the record into ":10000001FF". The manifest itself is untouched and its signature
        // still holds, so the verdict is OtherContent and not BadSignature.
        tampered[1] = '1';
        QByteArray edited = good;
        // replace() does nothing if the text is not found. Should the manifest's wording change,
        // this copy would equal the good one and its row would fail with Good.
        edited.replace("version 303", "version 309");
        QByteArray appended = good + "kind installer\n";
        row("as signed", image, good, key, K::UnitImage, QStringLiteral("fw-303.hex"), V::Good);
        row("other bytes", tampered, good, key, K::UnitImage, QStringLiteral("fw-303.hex"), V::OtherContent);
        // Signed by the right publisher with matching name and bytes, so the kind alone decides.
        row("an installer offered as an image", image, publisher.manifest(image, QStringLiteral("fw-303.hex"), K::Installer, 303), key,
            K::UnitImage, QStringLiteral("fw-303.hex"), V::OtherKind);
        row("an image offered as an installer", image, good, key, K::Installer, QStringLiteral("fw-303.hex"), V::OtherKind);
        row("offered under another name", image, good, key, K::UnitImage, QStringLiteral("fw-304.hex"), V::OtherName);
        // A second PublisherKey signs here while the first one's public key is used to check.
        row("another publisher", image, PublisherKey().manifest(image, QStringLiteral("fw-303.hex")), key, K::UnitImage,
            QStringLiteral("fw-303.hex"), V::BadSignature);
        row("version edited after signing", image, edited, key, K::UnitImage, QStringLiteral("fw-303.hex"), V::BadSignature);
        row("a line after the signature", image, appended, key, K::UnitImage, QStringLiteral("fw-303.hex"), V::BadSignature);
        row("a signature of the bytes alone (the earlier form)", image, QByteArray(64, 'x'), key, K::UnitImage, QStringLiteral("fw-303.hex"),
            V::BadSignature);
        // A missing key and an unreadable key have separate verdicts, even though the manifest is
        // a good one in both rows.
        row("no key", image, good, QString(), K::UnitImage, QStringLiteral("fw-303.hex"), V::NoKey);
        row("not a key", image, good, QStringLiteral("not base64!"), K::UnitImage, QStringLiteral("fw-303.hex"), V::BadKey);
    }
    void manifestVouchesForWhatAFileIs()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, manifest);
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(int, verdict);
        const ReleaseSignature::Check check = ReleaseSignature::verify(content, manifest, key, ReleaseSignature::Kind(kind), name);
        QCOMPARE(int(check.verdict), verdict);
        // The parsed manifest is looked at only after a Good verdict; for the others the test does
        // not rely on one being there.
        if (check.verdict == ReleaseSignature::Verdict::Good)
            QCOMPARE(check.manifest->version, 303);
    }

    // The publisher's tool makes the manifest the program reads.
    void signReleaseToolMakesTheManifest()
    {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(QStringLiteral("publisher.key"));
        QProcess tool;
        // The path comes from a macro that must expand to a string literal, or QStringLiteral will
        // not compile.
        tool.start(QStringLiteral(SIGN_RELEASE_PATH), {QStringLiteral("keygen"), keyFile});
        QVERIFY(tool.waitForFinished(10000) && tool.exitCode() == 0);
        // The tool prints the public key to standard output; trimmed() removes the line end. The
        // key file goes back to the tool for signing and is not read here.
        const QString key = QString::fromLatin1(tool.readAllStandardOutput().trimmed());
        QFile image(dir.filePath(QStringLiteral("fw-412.hex")));
        // Opened without the Text flag, so CR LF is written as it stands on every platform and the
        // bytes match those checked below.
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.write(":00000001FF\r\n");
        image.close();
        tool.start(QStringLiteral(SIGN_RELEASE_PATH), {QStringLiteral("sign"), keyFile, image.fileName(), QStringLiteral("--kind"),
                                                      QStringLiteral("image"), QStringLiteral("--version"), QStringLiteral("412")});
        // The same QProcess is started again later, which works only once the previous run has
        // finished.
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitCode(), 0);
        // No manifest is passed in, so it has to be found from the image's path, where the tool
        // left it.
        const auto check = ReleaseSignature::verifyContent(":00000001FF\r\n", image.fileName(), key, ReleaseSignature::Kind::UnitImage);
        QCOMPARE(check.verdict, ReleaseSignature::Verdict::Good);
        QCOMPARE(check.manifest->version, 412);
        // Without a kind and version there is nothing to vouch for.
        tool.start(QStringLiteral(SIGN_RELEASE_PATH), {QStringLiteral("sign"), keyFile, image.fileName()});
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitCode(), 2);
    }

    void commandWordPositions()
    {
        using namespace CommandWord;
        // The flag is the sixth character, index 5. Five characters do not reach it, and that
        // reads as not requested.
        QVERIFY(configModeRequested(QStringLiteral("000001")));
        QVERIFY(!configModeRequested(QStringLiteral("00000"))); // too short: not set
        using W = WifiModuleUpdate;
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("0000000000000000")), W::Succeeded);
        // The state is the seventh character, index 6: 0 is succeeded, 2 is failed and 1 is
        // pending.
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("0000002000000000")), W::Failed);
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("0000001000000000")), W::Pending);
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("0000001")), W::Pending); // 7 characters: not judged
        // Eight characters are the shortest word that is judged. Anything shorter, the empty word
        // included, gives Pending, so an incomplete answer is not taken for success.
        QCOMPARE(wifiModuleUpdateState(QStringLiteral("00000000")), W::Succeeded);
        QCOMPARE(wifiModuleUpdateState(QString()), W::Pending);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included below
// because a Q_OBJECT class declared in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestFirmware)
#include "tst_firmware.moc"
