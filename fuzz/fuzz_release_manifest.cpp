// A release manifest as the update server or a file beside a hand-chosen image holds it.
#include "FuzzCheck.h"

#include "firmware/ReleaseSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray manifest = fuzzBytes(data, size);
    // A key of the publisher's: nothing the fuzzer makes carries its signature.
    static const QString key = QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    const QByteArray content = QByteArrayLiteral(":00000001FF\r\n");
    for (const auto kind : {ReleaseSignature::Kind::UnitImage, ReleaseSignature::Kind::Installer}) {
        const ReleaseSignature::Check check = ReleaseSignature::verify(content, manifest, key, kind, QStringLiteral("fw.hex"));
        FUZZ_CHECK(check.verdict != ReleaseSignature::Verdict::Good);
        FUZZ_CHECK(!check.manifest); // fields are read only from a statement whose signature verified
    }
    return 0;
}
