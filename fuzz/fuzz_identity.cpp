// The unit's answer to the identity query.
#include "FuzzCheck.h"

#include "device/Exchanges.h"

#include <QtEndian>

// Checks both directions: a seven-byte reply starting C1 B2 must give a value, and other input
// must give none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray reply = fuzzBytes(data, size);
    const std::optional<quint32> eid = Exchanges::parseIdentity(reply);
    const bool wellFormed = reply.size() == 7 && quint8(reply[0]) == 0xC1 && quint8(reply[1]) == 0xB2;
    FUZZ_CHECK(eid.has_value() == wellFormed);
    // Bytes 00 00 01 02 from offset 2 must read as 258.
    if (eid)
        FUZZ_CHECK(*eid == qFromBigEndian<quint32>(reply.constData() + 2));
    return 0;
}
