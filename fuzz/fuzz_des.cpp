// The DES cipher: decrypting any bytes under any key never reads or writes out of bounds, and
// encrypt then decrypt gives the plain text back.
#include "FuzzCheck.h"

#include "foundation/DesCbc.h"
#include "foundation/MXCommonTools.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QByteArray key = bytes(in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 10)));
    const QByteArray iv = bytes(in.ConsumeBytesAsString(in.PickValueInArray({0, 8, 8, 3})));
    const QByteArray text = bytes(in.ConsumeRemainingBytesAsString());

    DesCbc::decrypt(text, key, iv);
    MXCommonTools::userInfoDecrypt(text);
    if (key.size() == DesCbc::kBlockSize && (iv.isEmpty() || iv.size() == DesCbc::kBlockSize)) {
        const QByteArray cipher = DesCbc::encrypt(text, key, iv);
        FUZZ_CHECK(!cipher.isNull() && cipher.size() % DesCbc::kBlockSize == 0);
        FUZZ_CHECK(DesCbc::decrypt(cipher, key, iv) == text);
    }
    return 0;
}
