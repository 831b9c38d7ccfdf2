#include "commonview/CellInfo.h"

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
                row.setM_cellInfoSequenceNumber(t * 100000 + i);
                const qint32 seen = row.m_cellInfoSequenceNumber();
                EXPECT_TRUE(seen == 0 || (seen >= 100000 && seen % 100000 < 10000));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}

} // namespace
