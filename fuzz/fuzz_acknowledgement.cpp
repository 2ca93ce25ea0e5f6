// The unit's acknowledgement of a firmware request: AA and the request's XOR. The first byte of
// the input is the request's XOR, the rest the answer.
#include "FuzzCheck.h"

#include "device/Exchanges.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const quint8 checksum = data[0];
    const QByteArray reply = fuzzBytes(data + 1, size - 1);
    const Exchanges::Ack ack = Exchanges::judgeAcknowledgement(checksum, reply);
    const bool right = reply.size() < 2 || (quint8(reply[0]) == 0xAA && quint8(reply[1]) == checksum);
    FUZZ_CHECK(ack.ok == right);
    FUZZ_CHECK(ack.ok == ack.message.isEmpty());
    return 0;
}
