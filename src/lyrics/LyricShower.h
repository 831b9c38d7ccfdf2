#pragma once

#include "lyrics/LyricShowerData.h"

#include <QHash>
#include <QString>

#include <memory>

namespace platform {
template <typename Base, typename Default> class SharedInstance;
}
#include <optional>

// The store of lyric time offsets per lyric file name: a dictionary in memory, mirrored in the
// database table "LyricAdjust" and loaded once at first use. Every change is announced as
// "lyric_adjust_time_change" with the changed record under "object" (none after a removal).
// Main thread only.
class LyricShower {
public:
    static constexpr const char* kTable = "LyricAdjust";
    static constexpr const char* kChangeNotification = "lyric_adjust_time_change";

    static std::shared_ptr<LyricShower> lyricShower();
    // Forgets the instance, so that the next use loads the table again; for tests.
    static void reset();

    // Adds change (seconds) to the file's offset.
    void addLyricAdjustInfo(const QString& fileName, double change);
    double lyricAdjustTimeLen(const QString& fileName) const;
    void cancelLyricAdjust(const QString& fileName);

private:
    friend class platform::SharedInstance<LyricShower, LyricShower>;
    LyricShower();
    bool isDBListExist() const;
    bool addDBList() const;
    void loadLyricInfoFromDB();
    bool isDBItemExist(const QString& fileName) const;
    bool addItemToDB(const LyricShowerData& record) const;
    bool updateDBItem(const LyricShowerData& record) const;
    bool deleteDBItem(const QString& fileName) const;
    static void notifyAdjustChange(const std::optional<LyricShowerData>& record);

    QHash<QString, LyricShowerData> m_lyricDict;
};
