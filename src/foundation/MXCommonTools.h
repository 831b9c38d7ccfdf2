#pragma once

#include "library/SongInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Class-level utilities of the application, grouped by the area they serve. Each group is
// implemented in its own source file (MXCommonTools*.cpp).
class MXCommonTools {
public:
    MXCommonTools() = delete;

    // --- Hash comparison (MXCommonToolsHash.cpp) --------------------------------------------

    // True when both values are non-null texts that are equal ignoring case. A missing hash
    // (invalid value or null text) equals nothing, not even another missing one.
    static bool isHashEqual(const QVariant& hash, const QVariant& other);

    // ---

    // --- Backup exclusion of files and folders (MXCommonTools.cpp) --------------------------

    // ---

    // --- Letter-index sorting (MXCommonToolsSort.cpp) ----------------------------------------

    // ---

    // --- DES ciphers and Base64 (MXCommonToolsCipher.cpp) ------------------------------------

    // ---
};
