// The list of networks the unit sends back for a scan.
#include "FuzzCheck.h"

#include "device/Exchanges.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray payload = fuzzBytes(data, size);
    const QList<Exchanges::Network> networks = Exchanges::parseScanPayload(payload);
    FUZZ_CHECK(networks.size() <= qMax<qsizetype>(payload.size(), 0));
    qsizetype names = 0;
    for (const Exchanges::Network& n : networks) {
        FUZZ_CHECK(n.signal.size() <= 3);
        FUZZ_CHECK(!n.name.contains(QChar(0x10)) && !n.name.contains(QChar(0)));
        names += n.name.size();
    }
    FUZZ_CHECK(names <= payload.size()); // one character a byte, each byte read once
    return 0;
}
