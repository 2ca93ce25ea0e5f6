// The update window's cache file, FData.txt.
#include "FuzzCheck.h"

#include "firmware/FirmwareCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList fileLines = FirmwareCache::splitLines(fuzzBytes(data, size));
    FirmwareCache::Data once;
    QString label;
    FirmwareCache::apply(fileLines, once, label);
    FUZZ_CHECK(label.count(QStringLiteral("\r\n")) <= 4); // line 11 and at most four after it
    // Reading the same file again changes nothing more.
    FirmwareCache::Data twice = once;
    QString label2;
    FirmwareCache::apply(fileLines, twice, label2);
    FUZZ_CHECK(FirmwareCache::lines(twice) == FirmwareCache::lines(once));
    FUZZ_CHECK(label2 == label);
    // What the program writes, it reads back as it was.
    FirmwareCache::Data back;
    QString ignored;
    FirmwareCache::apply(FirmwareCache::splitLines(FirmwareCache::content(once)), back, ignored);
    back.versionName = once.versionName; // written for people, never read back
    back.newFunctions = once.newFunctions;
    FUZZ_CHECK(FirmwareCache::lines(back) == FirmwareCache::lines(once));
    return 0;
}
