#pragma once

#include <QString>
#include <QVariantMap>

// The file "skinconfig.plist" of the documents folder, whose key "curskin" names the current
// skin. The documents folder receives a copy of the bundle's file on first use. The name is not
// kept in memory: every question reads the file.
class SkinConfig {
public:
    SkinConfig() = delete;

    static const QString kDefaultSkinName; // "经典蓝色"

    // The documents path of "skinconfig.plist", after copying the bundle's file there when the
    // documents folder has none (a failed copy is ignored).
    static QString CurSkinPath();
    // The stored name; the default skin's name when the file cannot be read or names no skin.
    // The older name "粉色心情" is rewritten to "优雅粉色" in the file on the way.
    static QString CurSkinName();
    // Stores the name under "curskin", keeping the file's other keys. False when there is no
    // file to update or the write fails.
    static bool SaveCurSkinName(const QString& name);
    // Writes the skin list dictionary to the documents copy of "Skin_0001.plist".
    static bool SaveSkinConfig(const QVariantMap& config);
    // Moves the current skin's name out of the legacy skin files "Skin_0001.plist" and
    // "Skin_0000.plist" of the documents folder into "skinconfig.plist" and deletes them.
    static void ReSkinConfigPath();
};
