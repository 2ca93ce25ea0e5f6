// A controller image in Intel HEX, as the update folder or the user's own file holds it.
#include "FuzzCheck.h"

#include "firmware/IntelHex.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = fuzzBytes(data, size);
    const bool accepted = !IntelHex::problemInText(text).has_value();
    if (!accepted)
        return 0;
    // Accepted: every line that is not blank is one record, colon and hex digits only, and the
    // last of them is the end record.
    QByteArray last;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        FUZZ_CHECK(line.startsWith(':') && line.size() % 2 == 1 && line.size() >= 11);
        for (qsizetype i = 1; i < line.size(); ++i) {
            const char c = line.at(i);
            FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
        }
        last = line;
    }
    FUZZ_CHECK(last.mid(7, 2) == "01");
    return 0;
}
