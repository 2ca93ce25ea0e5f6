#pragma once

#include "base/Bilingual.h"
#include "firmware/ReleaseSignature.h"

#include <QString>

#include <functional>
#include <optional>

class FtpSession;

// Fetching what the publisher released, so that only a whole, vouched-for pair is ever kept: the
// file and its manifest arrive into temporary files, are checked together, and only then replace
// the previous pair. Blocking: on the FTP worker.
namespace ReleaseDownload {

struct Fetched
{
    std::optional<Bilingual> problem; // set: nothing changed on disk
    ReleaseSignature::Check check;    // Good when the pair is in place
};

// `remote` and "<remote>.manifest" into `localPath` and its manifest beside it, checked as `kind`
// under the local file name against `publisherKey`. A failed download, a server lost between the
// two, more bytes than announced, a missing or wrong manifest: the previous pair stays as it was,
// and the problem says which.
Fetched fetchPair(FtpSession& ftp, const QString& remote, const QString& localPath, const QString& publisherKey,
                  ReleaseSignature::Kind kind, const std::function<void(qint64, qint64)>& progress = {});

// The installer to start: a copy of `path` in a new folder only this user may write, hashed as it
// is written and checked against the manifest beside `path`, so the bytes checked are the bytes
// run, whatever happens to `path` meanwhile. Empty with `problem` set when it cannot be made or
// does not verify.
QString privateCopy(const QString& path, const QString& publisherKey, ReleaseSignature::Check& check, std::optional<Bilingual>& problem);

} // namespace ReleaseDownload
