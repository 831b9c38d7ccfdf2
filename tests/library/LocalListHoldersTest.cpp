#include "LibraryDb.h"

#include "library/ListInfo.h"
#include "library/LocationSongInfo.h"
#include "library/MXListInfo.h"
#include "library/ManageAllMusic.h"
#include "library/MubixMusicData.h"
#include "library/SingerSongData.h"

#include <thread>

// The program's own song files are fetched anew on every call and kept by the holder that asked.
TEST(LocalListHolders, ProgramSongFilesAreFetchedAnew)
{
    LibraryDb lib;
    struct Row {
        const char* name;
        int origin;
    } rows[] = {{"dl", 1}, {"shared", 1}, {"device", 0}, {"offline", 3}};
    for (const Row& r : rows) {
        ManageAllMusic::NewRow row;
        row.musicName = QLatin1String(r.name);
        row.musicPath = QStringLiteral("/p/") + QLatin1String(r.name);
        row.musicAttribution = r.origin;
        ASSERT_TRUE(ManageAllMusic::createWithMusicName(row));
    }
    MubixMusicData holder;
    EXPECT_TRUE(holder.musiclistdict().isEmpty());
    const auto names = [](const QList<ManageAllMusicPtr>& found) {
        QStringList out;
        for (const ManageAllMusicPtr& m : found)
            out << m->MusicName();
        out.sort();
        return out;
    };
    EXPECT_EQ(names(holder.GetMusicListDict()), (QStringList{"dl", "shared"}));
    EXPECT_EQ(names(holder.musiclistdict()), (QStringList{"dl", "shared"}));
    ASSERT_TRUE(ManageAllMusic::deleteMusicByName(QStringLiteral("dl")));
    EXPECT_EQ(names(holder.GetMusicListDict()), QStringList{"shared"});
    EXPECT_EQ(names(holder.musiclistdict()), QStringList{"shared"});
}

// One list of songs without a known singer and one located song for the whole process: every
// thread sees what another set, and a new list replaces the old one whole.
TEST(LocalListHolders, ProcessWideSongHolders)
{
    auto song = [](const char* name) {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(QLatin1String(name));
        return s;
    };
    const SongInfoPtr a = song("a"), b = song("b"), c = song("c");
    struct Case {
        QList<SongInfoPtr> set;
    } cases[] = {{{a, b}}, {{c}}, {{}}};
    for (const Case& k : cases) {
        std::thread([&k] { SingerSongData::singerSongData()->setSongs(k.set); }).join();
        EXPECT_EQ(SingerSongData::singerSongData()->getSongs(), k.set);
    }
    SingerSongData::singerSongData()->setSongs({a});
    SingerSongData::reset();
    EXPECT_TRUE(SingerSongData::singerSongData()->getSongs().isEmpty());

    EXPECT_FALSE(LocationSongInfo::locationSongInfo()->curSongInfo());
    std::thread([&b] { LocationSongInfo::locationSongInfo()->setCurSongInfo(b); }).join();
    EXPECT_EQ(LocationSongInfo::locationSongInfo()->curSongInfo(), b);
    LocationSongInfo::reset();
    EXPECT_FALSE(LocationSongInfo::locationSongInfo()->curSongInfo());
}

// The list summaries start empty.
TEST(LocalListHolders, ListSummariesStartEmpty)
{
    const ListInfo list;
    EXPECT_TRUE(list.ListName().isNull());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.ower(), 0);
    const MXListInfo local;
    EXPECT_TRUE(local.name().isNull());
    EXPECT_FALSE(local.isIpodList());
    EXPECT_EQ(local.offlineState(), 0);
}
