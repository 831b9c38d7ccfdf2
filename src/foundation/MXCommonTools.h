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

    // --- Service-region question and carrier tests (MXCommonToolsRegion.cpp) ------------------

    // Asks the region service (the configured address, then its backup) whether this device is
    // inside the service region: 1 inside, 2 outside; with no answer, the last stored answer
    // (0 when none). Blocks the calling thread for up to two requests.
    static int isChinaUser();
    // One region question to the service at baseUrl: 0 no answer, 1 inside, 2 outside.
    static int isChinaUserHttpRequest(const QString& baseUrl);
    // The SIM carrier's network code is "01" or "06".
    static bool checkChinaUnicom();
    // The SIM carrier's country code is "460" or "461".
    static bool isChinaFromMobile();

    // ---

    // --- DES ciphers and Base64 (MXCommonToolsCipher.cpp) ------------------------------------

    // ---
};
