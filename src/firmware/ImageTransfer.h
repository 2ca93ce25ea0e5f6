#pragma once

#include "base/Bilingual.h"
#include "device/DeviceLink.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Uploading a controller firmware image to the unit over the device link, in acknowledged
// 256-byte blocks, then following the unit's reports while it programs itself.
namespace ImageTransfer {

constexpr int blockSize = 256;
inline const QByteArray startRequest = QByteArrayLiteral("FUPD");
inline const QByteArray endRequest = QByteArray("\x1a\x5c", 2);

// Blocks of an image of `size` bytes: the last one is filled up with zero bytes.
qint64 totalChunks(qint64 size);
// Upload percentage after `position` bytes of `size` (whole percent, rounded down).
int uploadPercent(qint64 position, qint64 size);

// A programming report: A0 77, the percentage, 1 when done.
struct Report
{
    bool valid = false;
    int percent = 0;
    bool finished = false;
};
Report parseReport(const QByteArray& bytes);

// What the window is told while a transfer runs, in the order it happens. A transfer ends with at
// most one Message, its outcome; everything before it is progress and labels.
struct Event
{
    enum class Kind {
        Started,     // the warning is shown with the file's name; both bars at 0, `total` blocks
        BlockSent,   // `current` of `total` blocks acknowledged, `percent` of the file sent
        Programming, // the unit reported `percent`
        Message,     // the outcome, said to the user once: `text`
        Label,       // the firmware label shows `text`
        OlderImage,  // nothing was sent: the image is `imageVersion`, older than the unit's `unitVersion`
    };
    Kind kind = Kind::Message;
    qint64 current = 0;
    qint64 total = 0;
    int percent = 0;
    Bilingual text;
    int imageVersion = 0;
    int unitVersion = 0;
};

enum class Outcome {
    FileMissing,           // nothing was sent (also: too large to be an image)
    NotSigned,             // no signature, or not one for this image as an image: nothing was sent
    OlderImage,            // signed, but older than the unit's firmware and not confirmed: nothing was sent
    DamagedImage,          // a ".hex" file failed its check: nothing was sent
    NotReachable,          // the link could not be opened: nothing was sent
    StartNotAcknowledged,  // the unit did not take the start request: no block was sent
    BlockNotAcknowledged,  // the unit holds part of the image; it has not begun to program itself
    BadReport,             // a malformed programming report
    ReadFailed,            // no report in time, or the link closed
    Completed,
};

struct Timing
{
    int reportTimeoutMs = 30000; // between programming reports
};

// The firmware the unit runs (its number, 0 when not known), and whether the user has confirmed
// sending an image older than it.
struct Running
{
    int firmware = 0;
    bool olderConfirmed = false;
};

// No controller image comes near this: a larger file is not read.
constexpr qint64 largestImage = 16 * 1024 * 1024;

// The whole transfer of the file at `path` on the device worker. The file is read once; its
// manifest ("<path>.manifest", against `publisherKey`: a unit image, of this file name, these
// bytes) and, for ".hex", its records are checked over those bytes, and those bytes are what is
// sent: nothing reaches the unit unverified, and a file changed meanwhile changes nothing. An
// image older than the running firmware is sent only when `running` says the user confirmed it.
// `emitEvent` is called on the worker for every step; it must hand the event on to the GUI thread.
Outcome run(DeviceClient& client, const QString& path, const QString& publisherKey, const DeviceStatus& status,
            const std::function<void(const Event&)>& emitEvent, Running running = {}, Timing timing = {});

} // namespace ImageTransfer
