/*
 * Checks that a lyric file's time offset, in seconds and kept by file name, is the same in the
 * LyricShower store, in the LyricAdjust table and in the views. Changes go in through the store or
 * through a view's own buttons; ChangeLog records what is announced and storedOffset reads the
 * table past the store. LyricShower::reset drops what is in memory, so offsets found after it have
 * to come from the table.
 */
#include "LyricsFixture.h"

#include "VlrWriter.h"
#include "library/ResultSet.h"
#include "library/SqliteDataPersistence.h"
#include "lyrics/MultilineLyric.h"
#include "lyrics/TowlineLyric.h"
#include "platform/NotificationCenter.h"

namespace {

// Every "lyric_adjust_time_change": the offset it carries, or none.
struct ChangeLog {
    // The callback holds this, so a log must not be copied or moved while it is registered.
    ChangeLog()
    {
        platform::NotificationCenter::defaultCenter()->addObserver(
            QString::fromLatin1(LyricShower::kChangeNotification), this, [this](const QString&, const QVariantMap& info) {
                const QVariant object = info.value(QStringLiteral("object"));
                // A notification without an object is logged as an empty entry, so it still counts
                // and keeps its place in the order.
                offsets.append(object.isValid() ? std::optional(LyricShowerData::fromMap(object.toMap()).adjustTimeLen)
                                                : std::nullopt);
            });
    }
    ~ChangeLog() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }
    QList<std::optional<double>> offsets;
};

// Empty means that no row was found, which differs from a stored 0.0.
std::optional<double> storedOffset(const QString& name)
{
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("SELECT AdjustTimeLen FROM LyricAdjust WHERE LyricFileName = ?"), {name});
    if (rs && rs->next())
        return rs->queryDoubleValue(QStringLiteral("AdjustTimeLen"));
    return std::nullopt;
}

} // namespace

using LyricOffsets = LyricsTest;

TEST_F(LyricOffsets, StepsAddUpInMemoryAndInTheTableAndAreAnnounced)
{
    ChangeLog log;
    auto store = LyricShower::lyricShower();
    const QString name = QStringLiteral("Singer's - Song.vlr"); // the quote is stored and found
    store->addLyricAdjustInfo(name, 0.5);
    EXPECT_EQ(storedOffset(name), 0.5);
    store->addLyricAdjustInfo(name, 0.5);
    store->addLyricAdjustInfo(name, -0.5);
    EXPECT_EQ(store->lyricAdjustTimeLen(name), 0.5);
    EXPECT_EQ(storedOffset(name), 0.5);
    // Each announcement carries the new total, not the step: 0.5, then 1.0, then 0.5 after the
    // step back.
    EXPECT_EQ(log.offsets, (QList<std::optional<double>>{0.5, 1.0, 0.5}));

    LyricShower::reset(); // a restart loads every offset at the first use
    // Fetched again, since store was taken before the reset.
    EXPECT_EQ(LyricShower::lyricShower()->lyricAdjustTimeLen(name), 0.5);

    LyricShower::lyricShower()->cancelLyricAdjust(name);
    LyricShower::lyricShower()->cancelLyricAdjust(QStringLiteral("never-adjusted.vlr"));
    EXPECT_EQ(LyricShower::lyricShower()->lyricAdjustTimeLen(name), 0.0);
    // Cancelling removes the row; it does not store a zero.
    EXPECT_EQ(storedOffset(name), std::nullopt);
    // The first three entries are the steps. Both cancels announce, even the one for a name that
    // had no offset.
    EXPECT_EQ(log.offsets.mid(3), (QList<std::optional<double>>{std::nullopt, std::nullopt}));
    LyricShower::lyricShower()->addLyricAdjustInfo(QString(), 0.5);
    EXPECT_EQ(log.offsets.size(), 5) << "no name, no change";
}

TEST_F(LyricOffsets, EachFileKeepsItsOwnOffset)
{
    auto store = LyricShower::lyricShower();
    store->addLyricAdjustInfo(QStringLiteral("a.vlr"), 1.5);
    store->addLyricAdjustInfo(QStringLiteral("b.vlr"), -0.5);
    LyricShower::reset();
    EXPECT_EQ(LyricShower::lyricShower()->lyricAdjustTimeLen(QStringLiteral("a.vlr")), 1.5);
    EXPECT_EQ(LyricShower::lyricShower()->lyricAdjustTimeLen(QStringLiteral("b.vlr")), -0.5);
    EXPECT_EQ(LyricShower::lyricShower()->lyricAdjustTimeLen(QStringLiteral("c.vlr")), 0.0);
}

// Rows 0 to 2 start at 1 s, 3 s and 5 s; each has words at 0 and 500 ms.
TEST_F(LyricOffsets, TheViewsLookUpThePositionPlusTheFilesOffset)
{
    std::vector<VlrWriter::Row> rows;
    for (int r = 0; r < 3; ++r)
        rows.push_back({1000 + 2000 * r, 1000, {{0, 500, "w" + std::to_string(r) + "a "}, {500, 500, "b"}}});
    writeLyric(QStringLiteral("timed.vlr"), bytes(VlrWriter::pack(VlrWriter::text(rows))));
    TowlineLyric two(QRectF(0, 0, 600, 100));
    MultilineLyric multi(QRectF(0, 0, 600, 400));
    two.setLyric(QStringLiteral("timed.vlr"));
    multi.setLyric(QStringLiteral("timed.vlr"));

    struct Case {
        double position;
        double offset; // added with the view's own offset buttons, then removed
        int row, word;
    };
    // Position plus offset gives the time looked up: 3.4 + 0.5 = 3.9 s is 900 ms into row 1, past
    // 500, so word 1. 1.2 - 0.5 = 0.7 s lies before row 0, so both are -1.
    const Case cases[] = {
        {0.9, 0, -1, -1}, {0.9, 0.5, 0, 0}, {0.9, 1.0, 0, 1},  {1.2, -0.5, -1, -1}, {3.4, 0, 1, 0},
        {3.4, 0.5, 1, 1}, {2.9, 1.0, 1, 1}, {9.0, -1.5, 2, 1}, {6.0, -2.5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " s + " << c.offset << " s");
        // Steps add up, so the offset left by the case before has to go first.
        two.resetShowProgress();
        // Walks to the offset in half seconds, five calls for -2.5 and none for 0. A case's offset
        // must be a multiple of 0.5, or the loop would overshoot it.
        for (double step = 0; std::abs(step) < std::abs(c.offset); step += c.offset > 0 ? 0.5 : -0.5)
            two.adjustShowProgress(c.offset > 0 ? 0.5 : -0.5);
        // Only two was stepped; multi has to pick up the change by itself.
        for (LyricControl* view : {static_cast<LyricControl*>(&two), static_cast<LyricControl*>(&multi)}) {
            EXPECT_EQ(view->lyricAdjustTime(), c.offset) << "both views take the change";
            std::lock_guard lock(view->vlrDataLock());
            int row = 9, word = 9;
            bool last;
            EXPECT_TRUE(view->model().getPlayWordForTick(view->tickForPosition(c.position), &row, &word, &last));
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(word, c.word);
        }
    }
    two.resetShowProgress();
    TowlineLyric later(QRectF(0, 0, 600, 100));
    two.adjustShowProgress(1.0);
    // Loaded after the change, so this view cannot have learned the offset from its announcement.
    later.setLyric(QStringLiteral("timed.vlr"));
    EXPECT_EQ(later.lyricAdjustTime(), 1.0) << "a view that loads the file takes its stored offset";
}
