// Property lists (the settings files): any bytes parse or are refused without harm, and what
// parses is written and read back equal.
#include "FuzzCheck.h"

#include "platform/PropertyList.h"

#include <QDateTime>

#include <cmath>

namespace {

// Equality of parsed values, where a NaN equals a NaN (a <real> may hold one).
bool same(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i.key() != j.key() || !same(i.value(), j.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!same(x[i], y[i]))
                return false;
        }
        return true;
    }
    case QMetaType::Double:
        return (std::isnan(a.toDouble()) && std::isnan(b.toDouble())) || a.toDouble() == b.toDouble();
    case QMetaType::QDateTime: return a.toDateTime().toMSecsSinceEpoch() == b.toDateTime().toMSecsSinceEpoch();
    default: return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVariant value = platform::PropertyList::parse(input);
    if (value.isValid()) {
        const QVariant back = platform::PropertyList::parse(platform::PropertyList::serialize(value));
        FUZZ_CHECK(back.isValid());
        FUZZ_CHECK(same(back, value));
    }
    return 0;
}
