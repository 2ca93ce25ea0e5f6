#include "firmware/ImageTransfer.h"

#include "device/Exchanges.h"
#include "firmware/IntelHex.h"
#include "firmware/ReleaseSignature.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace ImageTransfer {

qint64 totalChunks(qint64 size)
{
    // Adding blockSize - 1 first makes the division round up: 256 bytes give 511 / 256 = 1 block,
    // 257 give 512 / 256 = 2, and an empty image gives 0.
    return (size + blockSize - 1) / blockSize;
}

int uploadPercent(qint64 position, qint64 size)
{
    // The multiplication comes first, in 64 bits, so the fraction is not lost: 256 of 1000 bytes
    // is 25600 / 1000 = 25. A size of 0 counts as done, which also avoids dividing by zero.
    return size > 0 ? static_cast<int>(position * 100 / size) : 100;
}

Report parseReport(const QByteArray& bytes)
{
    Report r;
    // The length test runs first and keeps the at() calls in range. The casts matter where char is
    // signed: there the byte A0 would read as -96 and not equal 0xA0. A rejected report keeps its
    // default fields.
    if (bytes.size() < 4 || quint8(bytes.at(0)) != 0xA0 || quint8(bytes.at(1)) != 0x77)
        return r;
    r.valid = true;
    r.percent = quint8(bytes.at(2));
    // Just the value 1 ends the programming phase; with another value followProgramming() goes on
    // reading.
    r.finished = quint8(bytes.at(3)) == 1;
    return r;
}

namespace {

// Short text for the label when a block fails; the Message sent with it carries the details.
const Bilingual updateError{QStringLiteral("Błąd aktualizacji."), QStringLiteral("Update Error.")};

// Upload stopped before the end request: the unit has not begun to program itself.
Bilingual stoppedBeforeProgramming(const QString& why)
{
    return {QStringLiteral("Błąd aktualizacji. ") + why
                + QStringLiteral(" Przesyłanie przerwano, zanim centrala zaczęła się programować: działa na dotychczasowym "
                                 "oprogramowaniu i ma tylko część nowego obrazu. Wyślij obraz ponownie."),
            QStringLiteral("Update Error. ") + why
                + QStringLiteral(" The upload stopped before the unit began to program itself: it keeps running its current "
                                 "firmware and holds only part of the new image. Send the image again.")};
}

Event message(const Bilingual& text)
{
    Event e;
    e.kind = Event::Kind::Message;
    e.text = text;
    return e;
}

Event label(const Bilingual& text)
{
    Event e;
    e.kind = Event::Kind::Label;
    e.text = text;
    return e;
}

// For text that exists in one wording, such as a link error or the unit's own answer.
Bilingual same(const QString& text)
{
    return {text, text};
}

// The programming phase: reports until the unit says it is done, or something goes wrong.
Outcome followProgramming(DeviceClient& client, const std::function<void(const Event&)>& emitEvent, const Timing& timing)
{
    // The limit applies to each report, not to the whole phase, so programming may take much
    // longer than this as long as reports keep arriving. The client still has this value after the
    // function returns.
    client.readTimeoutMs = timing.reportTimeoutMs;
    for (;;) {
        const auto bytes = client.readExactly(4);
        if (!bytes) {
            emitEvent(message(same(QStringLiteral("Error reading from TCP client: ") + client.lastError())));
            return Outcome::ReadFailed;
        }
        const Report report = parseReport(*bytes);
        // Reports are read as bare groups of four bytes with no search for the next header, so one
        // malformed group ends the phase instead of being skipped.
        if (!report.valid) {
            emitEvent(message({QStringLiteral("Nieprawidłowa odpowiedź od urządzenia."), QStringLiteral("Invalid response from the device.")}));
            return Outcome::BadReport;
        }
        // Sent before the finished test, so the last report's percentage reaches the window ahead
        // of the closing message.
        Event progress;
        progress.kind = Event::Kind::Programming;
        progress.percent = report.percent;
        emitEvent(progress);
        if (report.finished) {
            emitEvent(message({QStringLiteral("Aktualizacja zakończona pomyślnie. Zrestartowano urządzenie."),
                               QStringLiteral("Update completed successfully. The device has been restarted.")}));
            emitEvent(label({QStringLiteral("Aktualizacja zakończona."),
                             QStringLiteral("Update completed successfully. The device has been restarted.")}));
            return Outcome::Completed;
        }
    }
}

Outcome upload(DeviceClient& client, QBuffer& file, const QString& name, const DeviceStatus& status,
               const std::function<void(const Event&)>& emitEvent, const Timing& timing)
{
    const qint64 size = file.size();
    const qint64 total = totalChunks(size);
    // The unit first: the warning promises an update only once one can begin.
    if (Exchanges::openDeviceLink(client, status)) {
        const Bilingual unreachable{
            QStringLiteral("Nie można połączyć się z centralą. Sprawdź, czy komputer jest połączony z siecią Vantorel_Config, "
                           "a centrala jest w trybie konfiguracji. Nic nie zostało wysłane."),
            QStringLiteral("The unit cannot be reached. Check that this computer is on the Vantorel_Config network and that the "
                           "unit is in configuration mode. Nothing was sent.")};
        emitEvent(message(unreachable));
        emitEvent(label(unreachable));
        return Outcome::NotReachable;
    }
    Event started;
    started.kind = Event::Kind::Started;
    started.total = total;
    started.text = {QStringLiteral("Nie wyłączaj urządzenia do zakończenia aktualizacji! \r\n") + name,
                    QStringLiteral("Do not turn off the device until the update is complete! \r\n") + name};
    emitEvent(started);
    // Nothing of the image has reached the unit yet: a unit that does not take the start stops it here.
    if (const Exchanges::Ack ack = Exchanges::sendAcknowledged(client, startRequest); !ack.ok) {
        const Bilingual refused{ack.message + QStringLiteral(" Centrala nie przyjęła rozpoczęcia aktualizacji; nic nie zostało wysłane."),
                                ack.message + QStringLiteral(" The unit did not take the start of the update; nothing was sent.")};
        emitEvent(message(refused));
        emitEvent(label(refused));
        return Outcome::StartNotAcknowledged;
    }
    qint64 sent = 0;
    while (file.pos() < size) {
        QByteArray chunk = file.read(blockSize);
        if (chunk.isEmpty()) { // the image is in memory: only an empty read of a block can end here
            const Bilingual stopped = stoppedBeforeProgramming(QStringLiteral("Cannot read the image."));
            emitEvent(message(stopped));
            emitEvent(label(updateError));
            return Outcome::BlockNotAcknowledged;
        }
        chunk.append(QByteArray(blockSize - chunk.size(), '\0'));
        if (const Exchanges::Ack ack = Exchanges::sendAcknowledged(client, chunk); !ack.ok) {
            // One message: what the unit answered, and where that leaves it.
            emitEvent(message(stoppedBeforeProgramming(QStringLiteral("(%1/%2) %3").arg(sent + 1).arg(total).arg(ack.message))));
            emitEvent(label(updateError));
            return Outcome::BlockNotAcknowledged;
        }
        Event progress;
        progress.kind = Event::Kind::BlockSent;
        progress.current = ++sent;
        progress.total = total;
        progress.percent = uploadPercent(file.pos(), size);
        emitEvent(progress);
    }
    // The unit programs itself from here on; its answer to the end request is not needed for that,
    // so a wrong answer is said beside the progress, not as the transfer's outcome.
    if (const Exchanges::Ack ack = Exchanges::sendAcknowledged(client, endRequest); !ack.ok)
        emitEvent(label(same(ack.message)));
    return followProgramming(client, emitEvent, timing);
}

} // namespace

Outcome run(DeviceClient& client, const QString& path, const QString& publisherKey, const DeviceStatus& status,
            const std::function<void(const Event&)>& emitEvent, Running running, Timing timing)
{
    QFile source(path);
    if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly)) {
        emitEvent(message(same(QStringLiteral("File not found: ") + path)));
        return Outcome::FileMissing;
    }
    if (source.size() > largestImage) {
        const Bilingual tooLarge{QStringLiteral("Plik jest za duży na obraz firmware (ponad 16 MiB). Nic nie zostało wysłane."),
                                 QStringLiteral("The file is too large for a firmware image (over 16 MiB). Nothing was sent.")};
        emitEvent(message(tooLarge));
        emitEvent(label(tooLarge));
        return Outcome::FileMissing;
    }
    QByteArray image = source.readAll();
    source.close();
    const QString name = QFileInfo(path).fileName();
    const ReleaseSignature::Check check = ReleaseSignature::verifyContent(image, path, publisherKey, ReleaseSignature::Kind::UnitImage);
    if (check.verdict != ReleaseSignature::Verdict::Good) {
        const Bilingual refusal = ReleaseSignature::imageRefusal(check.verdict, name);
        emitEvent(message(refusal));
        emitEvent(label(refusal));
        return Outcome::NotSigned;
    }
    if (check.manifest->version < running.firmware && !running.olderConfirmed) {
        Event older;
        older.kind = Event::Kind::OlderImage;
        older.imageVersion = check.manifest->version;
        older.unitVersion = running.firmware;
        emitEvent(older);
        return Outcome::OlderImage;
    }
    if (IntelHex::isHexFile(path)) {
        if (const auto problem = IntelHex::problemInText(image)) {
            emitEvent(message(*problem));
            emitEvent(label(*problem));
            return Outcome::DamagedImage;
        }
    }
    QBuffer file(&image);
    file.open(QIODevice::ReadOnly);
    const Outcome outcome = upload(client, file, name, status, emitEvent, timing);
    client.disconnect();
    return outcome;
}

} // namespace ImageTransfer
