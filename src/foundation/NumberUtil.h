#pragma once

#include <QtGlobal>

// Widening conversions used when reading the fields of the user-rights record.
class NumberUtil {
public:
    NumberUtil() = delete;

    static constexpr quint64 ushortToNSUInteger(quint16 value) { return value; }
    static constexpr bool charToBOOL(qint8 value) { return value != 0; }
};
