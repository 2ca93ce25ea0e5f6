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
    // Accepted: every line that is not empty is one record, colon and hex digits only, of a
    // length its type carries, and the last of them is the end record.
    QByteArray last;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        FUZZ_CHECK(line.startsWith(':') && line.size() % 2 == 1 && line.size() >= 11);
        for (qsizetype i = 1; i < line.size(); ++i) {
            const char c = line.at(i);
            FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
        }
        const int length = line.mid(1, 2).toInt(nullptr, 16);
        const int type = line.mid(7, 2).toInt(nullptr, 16);
        FUZZ_CHECK(type <= 5 && (type != 1 || length == 0) && ((type != 2 && type != 4) || length == 2)
                   && ((type != 3 && type != 5) || length == 4));
        last = line;
    }
    FUZZ_CHECK(last.mid(7, 2) == "01");
    return 0;
}
