#pragma once

#include "commonview/SkinInfo.h"

#include <QList>
#include <QString>

// The skins the application ships with ("Skin_0001.plist" of the bundle, read once) and the
// record of the current one. The bundle file is a dictionary of skin dictionaries; its keys
// mean nothing and the skins keep the order of the keys. Any thread may ask.
class SkinManager {
public:
    SkinManager() = delete;

    // The bundle's skins, loaded on the first call; empty for ever when the file is missing.
    static QList<SkinInfoPtr> allSkinInfos();
    // The first skin whose name is the current skin's name; null when none is.
    static SkinInfoPtr curSkinInfo();

    // The skins of a legacy skin file. The first call that finds skins keeps them, and every
    // later call answers with them whatever the path (only the migration reads these files).
    static QList<SkinInfoPtr> allSkinInfos(const QString& path);
    // The first skin of the legacy file whose `isuse` is true; null when none is.
    static SkinInfoPtr curSkinInfo(const QString& path);

    static bool SaveSkin(const SkinInfoPtr& skin);

    // Lets the file folders find the current skin's image folder by its name.
    static void installCurrentSkinNameSource();

    // Forgets the loaded lists so that a test can load other files.
    static void reset();
};
