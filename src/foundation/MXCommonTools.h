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

    // --- Hash comparison (MXCommonTools.cpp) ------------------------------------------------

    // ---

    // --- Backup exclusion of files and folders (MXCommonTools.cpp) --------------------------

    // ---

    // --- Letter-index sorting (MXCommonToolsSort.cpp) ----------------------------------------

    // ---

    // --- DES ciphers and Base64 (MXCommonToolsCipher.cpp) ------------------------------------

    // ---
};
