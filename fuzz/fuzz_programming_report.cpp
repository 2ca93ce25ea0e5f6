// The unit's programming report after a firmware upload: A0 77, the percentage, 1 when done.
#include "FuzzCheck.h"

#include "firmware/ImageTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const ImageTransfer::Report r = ImageTransfer::parseReport(bytes);
    const bool framed = bytes.size() >= 4 && quint8(bytes[0]) == 0xA0 && quint8(bytes[1]) == 0x77;
    FUZZ_CHECK(r.valid == framed);
    FUZZ_CHECK(r.percent >= 0 && r.percent <= 255);
    if (r.valid)
        FUZZ_CHECK(r.finished == (quint8(bytes[3]) == 1));
    else
        FUZZ_CHECK(!r.finished && r.percent == 0);
    return 0;
}
