// Firmware upload benchmark: the upload is stop-and-wait, so its floor is blocks x round trip.
// unit-sim acknowledges each 256-byte block after a fixed delay d; the upload of N blocks should
// take no more than 1.10 x N x d. Prints the figures and the ratio for a few d.
//   upload-bench [--blocks N] [--delays 0,2,5]
#include "device/DeviceClient.h"
#include "firmware/ImageTransfer.h"
#include "support/PublisherKey.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Port 0 lets the system choose a free port. The probe stops listening when it is destroyed on
// return, so the simulator can bind that number.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The defaults describe a failed run, which is what measure returns when the simulator does not
// start.
struct Run
{
    bool ok = false;
    double uploadMs = 0;
};

// Starts a new simulator for each delay and times only the span from the Started event to the last
// BlockSent, so connecting beforehand and whatever follows the last block stay out of the figure.
Run measure(const QString& image, const QString& publisherKey, int delayMs)
{
    const int port = freePort();
    QProcess unit;
    unit.start(QStringLiteral(UNIT_SIM_PATH), {QStringLiteral("--exit-on-eof"), QStringLiteral("--device-port"), QString::number(port),
                                                QStringLiteral("--block-delay"), QString::number(delayMs), QStringLiteral("--report-ms"),
                                                QStringLiteral("1")});
    // A started process may not be listening yet, so its first output, awaited for up to 5 s,
    // serves as the sign that it is ready.
    if (!unit.waitForStarted() || !unit.waitForReadyRead(5000))
        return {};
    DeviceClient client;
    client.setEndpoint(QStringLiteral("127.0.0.1"), port);
    QElapsedTimer clock;
    qint64 started = 0, lastBlock = 0;
    const auto outcome = ImageTransfer::run(client, image, publisherKey, [](const Bilingual&) {}, [&](const ImageTransfer::Event& e) {
        if (e.kind == ImageTransfer::Event::Kind::Started) {
            clock.start();
            // The clock restarts here, so the start is 0 and later readings are already relative
            // to it.
            started = 0;
        } else if (e.kind == ImageTransfer::Event::Kind::BlockSent) {
            // Overwritten on each block, so the last block's time remains.
            lastBlock = clock.nsecsElapsed();
        }
    });
    client.release();
    // Closing its standard input gives the simulator the end of file that --exit-on-eof waits for.
    unit.closeWriteChannel();
    unit.waitForFinished(3000);
    Run r;
    r.ok = outcome == ImageTransfer::Outcome::Completed;
    r.uploadMs = (lastBlock - started) / 1e6;
    return r;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption blocksOpt(QStringLiteral("blocks"), QStringLiteral("Blocks in the image (1000)."), QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption delaysOpt(QStringLiteral("delays"), QStringLiteral("Per-block delays in ms (0,2,5)."), QStringLiteral("list"), QStringLiteral("0,2,5"));
    parser.addOptions({blocksOpt, delaysOpt});
    parser.addHelpOption();
    parser.process(app);
    const int blocks = parser.value(blocksOpt).toInt();

    QTemporaryDir dir;
    QFile image(dir.filePath(QStringLiteral("image.bin")));
    image.open(QIODevice::WriteOnly);
    image.write(QByteArray(blocks * ImageTransfer::blockSize, '\x5a'));
    // Closed before signing so that buffered bytes are on disk when the file is read.
    image.close();
    const PublisherKey publisher; // images are sent only signed
    publisher.signFile(image.fileName());

    QTextStream out(stdout);
    out << "firmware upload over loopback, " << blocks << " blocks of " << ImageTransfer::blockSize << " bytes\n";
    out << "delay_ms  upload_ms  per_block_ms  floor_ms  ratio\n";
    // Becomes the exit code: one failed delay makes it 1, but the remaining delays still run. The
    // ratio is only printed.
    int worst = 0;
    for (const QString& d : parser.value(delaysOpt).split(u',')) {
        const int delay = d.toInt();
        const Run r = measure(image.fileName(), publisher.publicBase64(), delay);
        if (!r.ok) {
            out << delay << "  transfer failed\n";
            worst = 1;
            continue;
        }
        // For 1000 blocks at 2 ms the floor is 2000 ms, so an upload of 2100 ms prints 1.050.
        // Delay 0 has no floor to divide by and prints a dash.
        const double floor = double(blocks) * delay;
        // A field width stays set on the stream, so it goes back to 0 before each separator.
        out << qSetFieldWidth(8) << delay << qSetFieldWidth(0) << "  " << qSetFieldWidth(9) << QString::number(r.uploadMs, 'f', 1)
            << qSetFieldWidth(0) << "  " << qSetFieldWidth(12) << QString::number(r.uploadMs / blocks, 'f', 3) << qSetFieldWidth(0)
            << "  " << qSetFieldWidth(8) << QString::number(floor, 'f', 0) << qSetFieldWidth(0) << "  "
            << (delay > 0 ? QString::number(r.uploadMs / floor, 'f', 3) : QStringLiteral("-")) << "\n";
    }
    out.flush();
    return worst;
}
