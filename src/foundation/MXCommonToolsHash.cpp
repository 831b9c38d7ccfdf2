#include "foundation/MXCommonTools.h"

namespace {

bool isText(const QVariant& value) { return value.typeId() == QMetaType::QString && !value.toString().isNull(); }

} // namespace

bool MXCommonTools::isHashEqual(const QVariant& hash, const QVariant& other)
{
    // Digits are compared as they stand: reading digit runs as numbers would make distinct
    // hashes such as "ab01" and "ab1" equal.
    return isText(hash) && isText(other) && hash.toString().compare(other.toString(), Qt::CaseInsensitive) == 0;
}
