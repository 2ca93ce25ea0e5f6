// The parameter record the unit reports (Dev_param).
#include "FuzzCheck.h"

#include "unit/ParamRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString reported = QString::fromUtf8(fuzzBytes(data, size));
    UnitSettings settings;
    const UnitSettings before = settings;
    const bool loaded = ParamRecord::load(reported, settings);
    if (reported.isEmpty() || reported.startsWith(QLatin1String("____")))
        FUZZ_CHECK(!loaded);
    if (!loaded) {
        FUZZ_CHECK(settings == before); // a refused record changes nothing
        return 0;
    }
    // Whatever was loaded can be built into a written record again, and a record built loads.
    UnitSettings copy = settings;
    const ParamRecord::Encoded encoded = ParamRecord::encode(copy);
    if (encoded.ok()) {
        UnitSettings again;
        FUZZ_CHECK(ParamRecord::load(encoded.record, again));
    }
    return 0;
}
