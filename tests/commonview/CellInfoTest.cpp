/*
 * Checks CellInfo, a row record with a variant object, a title and a sequence number, and the
 * MXCommonTools filter that splits such rows by the address of their song. Several rows can point
 * at one SongInfo, so the tests keep apart what belongs to a row and what is shared. The sequence
 * number is also written and read from four threads at once.
 */
#include "commonview/CellInfo.h"
#include "foundation/MXCommonTools.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(CellInfo, EmptyRecordIsValid)
{
    const CellInfo row({}, QString());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(row.m_object()));
    EXPECT_TRUE(row.m_title().isNull());
    EXPECT_EQ(row.m_cellInfoSequenceNumber(), 0);
}

TEST(CellInfo, RecordsOfTheSameSongAreDistinctRowsSharingTheSong)
{
    auto song = std::make_shared<SongInfo>();
    const QString title = QString::fromUtf8("晴天");
    auto first = std::make_shared<CellInfo>(song, title);
    auto second = std::make_shared<CellInfo>(song, title);
    // Both are shared pointers, so this compares identity: equal content does not make two rows
    // the same.
    EXPECT_NE(first, second);
    EXPECT_EQ(std::get<SongInfoPtr>(first->m_object()), song);
    EXPECT_TRUE(first->m_title().isSharedWith(title));

    first->setM_cellInfoSequenceNumber(7);
    EXPECT_EQ(second->m_cellInfoSequenceNumber(), 0);
    first->setM_object({});
    EXPECT_EQ(std::get<SongInfoPtr>(second->m_object()), song);
}

TEST(CellInfo, SequenceNumberIsSafeAcrossThreads)
{
    CellInfo row({}, QString());
    std::vector<std::thread> threads;
    for (int t = 1; t <= 4; ++t) {
        threads.emplace_back([&row, t] {
            for (int i = 0; i < 10000; ++i) {
                // Thread 2, for example, writes 200000 to 209999. A read may see another thread's
                // number, so the check is for a value of that form and not for the one just
                // written.
                row.setM_cellInfoSequenceNumber(t * 100000 + i);
                const qint32 seen = row.m_cellInfoSequenceNumber();
                EXPECT_TRUE(seen == 0 || (seen >= 100000 && seen % 100000 < 10000));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}

// Rows split by whether their song is one of the device's music library; a row without a song
// record is none.
TEST(CellInfo, RowsSplitByDeviceLibrarySongs)
{
    auto row = [](const char* url) {
        auto song = std::make_shared<SongInfo>();
        song->setSongURL(QString::fromLatin1(url));
        return std::make_shared<CellInfo>(song, QString());
    };
    const CellInfoPtr device = row("ipod-library://item/Music/a.mp3");
    const CellInfoPtr file = row("/home/Documents/mxmusic/b.mp3");
    // The scheme counts only at the start of the address; here it stands in the middle, and the
    // row is not a device song.
    const CellInfoPtr online = row("http://x/ipod-library:/c.mp3");
    // fromLatin1 turns a null pointer into a null string, so this row has a song without an
    // address.
    const CellInfoPtr noURL = row(nullptr);
    const auto empty = std::make_shared<CellInfo>(CellInfo::Object(), QString());
    // device is listed twice because the filter must keep duplicates and the order of its input.
    const QList<CellInfoPtr> rows = {device, file, online, noURL, empty, device};
    struct Case {
        bool notIpod;
        QList<CellInfoPtr> chosen;
    } cases[] = {{false, {device, device}}, {true, {file, online, noURL, empty}}};
    for (const Case& c : cases)
        EXPECT_EQ(MXCommonTools::musicis(c.notIpod, rows), c.chosen) << c.notIpod;
    EXPECT_TRUE(MXCommonTools::musicis(true, {}).isEmpty());
}

} // namespace
