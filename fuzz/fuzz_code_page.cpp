// Code pages: decoding any bytes is strict and never out of bounds; whatever decodes encodes
// back to text that decodes the same, and every text encodes to bytes that decode to it.
#include "FuzzCheck.h"

#include "foundation/CodePage.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// UTF-16 is written without a byte-order mark and read honouring one, so a text that begins with
// U+FEFF or U+FFFE reads back without it: that is the wire form, not a loss to report.
bool survivesTheWireForm(const QString& text, quint32 page)
{
    return page != CodePage::kUtf16 || text.isEmpty() || (text[0] != QChar(0xFEFF) && text[0] != QChar(0xFFFE));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const quint32 page =
        in.PickValueInArray<quint32>({CodePage::kUtf16, CodePage::kGb18030, CodePage::kUtf8, 0x0600, 0});
    const std::string raw = in.ConsumeRemainingBytesAsString();
    const QByteArray bytes(raw.data(), qsizetype(raw.size()));

    const std::optional<QString> text = CodePage::decode(bytes, page);
    FUZZ_CHECK(!text || CodePage::isSupported(page));
    if (text && survivesTheWireForm(*text, page)) {
        const std::optional<QByteArray> again = CodePage::encode(*text, page);
        FUZZ_CHECK(again);
        FUZZ_CHECK(CodePage::decode(*again, page) == text);
    }
    // Raw bytes as well-formed text (replacement characters for what is not UTF-8).
    const QString wellFormed = QString::fromUtf8(bytes);
    const bool known = page == CodePage::kUtf8 || page == CodePage::kUtf16 || page == CodePage::kGb18030;
    if (known && survivesTheWireForm(wellFormed, page)) {
        const std::optional<QByteArray> encoded = CodePage::encode(wellFormed, page);
        FUZZ_CHECK(encoded);
        FUZZ_CHECK(CodePage::decode(*encoded, page) == wellFormed);
    }
    return 0;
}
