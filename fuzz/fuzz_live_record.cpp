// The live-data record the unit writes into the cloud database.
#include "FuzzCheck.h"

#include "cloud/LiveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString record = QString::fromUtf8(fuzzBytes(data, size));
    const LiveDecode d = LiveRecord::decode(record);
    FUZZ_CHECK(LiveRecord::decode(record).status == d.status);
    if (d.status != LiveDecode::Status::Ok)
        return 0;
    const LiveData& v = d.data;
    FUZZ_CHECK(v.modeIndex() >= -1 && v.modeIndex() <= 8);
    // A field is there only when the record holds it whole.
    if (v.io)
        FUZZ_CHECK(record.size() >= 40);
    if (v.wifiModuleVersion)
        FUZZ_CHECK(record.size() >= 97);
    if (v.rssi) {
        FUZZ_CHECK(record.size() >= 98);
        (void)LiveRecord::signalStrength(*v.rssi);
    }
    if (v.recoveryPercent)
        FUZZ_CHECK(v.t3 && v.t4);
    FUZZ_CHECK(!LiveRecord::airTemperatureText(v.t1).isEmpty());
    if (v.io && v.io->firmwareCode)
        (void)LiveRecord::firmwareText(*v.io->firmwareCode);
    return 0;
}
