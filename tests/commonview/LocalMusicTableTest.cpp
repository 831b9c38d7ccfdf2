#include "SongTableFixture.h"

#include "commonview/HDLocalMusicListSimpTableView.h"
#include "ui/SectionIndexView.h"

namespace {

const QStringList kTitles = QStringLiteral("A/B/C/D/E/F/G/H/I/J/K/L/M/N/O/P/Q/R/S/T/U/V/W/X/Y/Z/#").split(u'/');

class LocalMusicTable : public SongTableTest {
protected:
    // The table filled as the local music screen fills it: sorted by title, with its index.
    HDLocalMusicListSimpTableView* makeTable(const QStringList& titles)
    {
        auto* table = addTable<HDLocalMusicListSimpTableView>(QRectF(0, 0, 768, 300));
        table->setListType(true);
        QList<SongInfoPtr> list;
        for (const QString& title : titles)
            list << song(title, 320, 1, QStringLiteral("/music/") + title + QStringLiteral(".mp3"));
        const MXCommonTools::SongSections sorted = MXCommonTools::sortArrayAndForIndex(list, QStringLiteral("musictitle"));
        table->setIndexDict(sorted.sectionStarts);
        fill(table, sorted.songs);
        return table;
    }

    // Touches an index title as the index bar does and says where the list stands.
    static qreal touch(HDLocalMusicListSimpTableView* table, const QString& title)
    {
        ui::TableView* inner = table->m_tableView();
        const int at = int(kTitles.indexOf(title));
        EXPECT_EQ(table->sectionForSectionIndexTitle(inner, title, at), at) << "the answer is the title's place";
        return inner->contentOffset().y();
    }
};

// Two songs under each letter from A on.
QStringList titles(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QString(QChar(u'A' + i / 2)) + QStringLiteral("song%1").arg(i);
    return list;
}

TEST_F(LocalMusicTable, TheIndexShowsAboveFourteenRowsAndPutsALettersFirstSongAtTheTop)
{
    HDLocalMusicListSimpTableView* table = makeTable(titles(14));
    EXPECT_TRUE(table->m_tableView()->sectionIndexView()->isHidden());
    EXPECT_EQ(touch(table, QStringLiteral("C")), 0);

    table = makeTable(titles(20));
    EXPECT_FALSE(table->m_tableView()->sectionIndexView()->isHidden());
    EXPECT_EQ(table->sectionIndexTitles(table->m_tableView()), kTitles);
    EXPECT_EQ(touch(table, QStringLiteral("D")), 6 * 50);
    EXPECT_EQ(touch(table, QStringLiteral("B")), 2 * 50);
    // A letter without songs maps to the next group; a title missing from the index to row 0.
    table->setIndexDict({{QStringLiteral("A"), QStringLiteral("0")}, {QStringLiteral("C"), QStringLiteral("7")}});
    EXPECT_EQ(touch(table, QStringLiteral("C")), 7 * 50);
    EXPECT_EQ(touch(table, QStringLiteral("Q")), 0);
    // A title at the end of the list moves nothing, nor does an empty index.
    table->setIndexDict({{QStringLiteral("#"), QStringLiteral("20")}, {QStringLiteral("B"), QStringLiteral("2")}});
    touch(table, QStringLiteral("B"));
    EXPECT_EQ(touch(table, QStringLiteral("#")), 2 * 50);
    table->setIndexDict({});
    table->m_tableView()->setContentOffset(QPointF(0, 30));
    EXPECT_EQ(touch(table, QStringLiteral("A")), 30);

    // Through the index bar itself ("#" is its last title): the list stays where the table put it.
    table->setIndexDict({{QStringLiteral("#"), QStringLiteral("9")}});
    const ui::SectionIndexView* bar = table->m_tableView()->sectionIndexView();
    const QRectF onWindow = bar->convertRect(bar->bounds(), nullptr);
    tap(QPointF(onWindow.center().x(), onWindow.bottom() - 1));
    EXPECT_EQ(table->m_tableView()->contentOffset().y(), 9 * 50);
    renderWidget(table);
}

TEST_F(LocalMusicTable, RowsShowNoDownloadButtonAndEditRowsHideTheHqOfSharedAndLibrarySongs)
{
    auto* table = addTable<HDLocalMusicListSimpTableView>();
    table->setListType(true);
    const QList<SongInfoPtr> list = {
        song(QStringLiteral("a"), 320, 1, QStringLiteral("/music/a.mp3")),
        song(QStringLiteral("b"), 320, 1, QStringLiteral("/x/Documents/ShareSongs/b.mp3")),
        song(QStringLiteral("c"), 320, 0, QStringLiteral("ipod-library://item/3")),
    };
    fill(table, list);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(row(table, r)->downloadBtn()->isHidden());
    table->beginEdit();
    EXPECT_EQ(row(table, 0)->titleLabel()->frame(), QRectF(90, 0, 768 - 180, 50));
    EXPECT_FALSE(row(table, 0)->hdFlagImageView()->isHidden());
    EXPECT_TRUE(row(table, 1)->hdFlagImageView()->isHidden());
    EXPECT_FALSE(row(table, 1)->newFlagImageView()->isHidden());
    EXPECT_TRUE(row(table, 2)->hdFlagImageView()->isHidden());
    EXPECT_TRUE(row(table, 2)->newFlagImageView()->isHidden());
}

} // namespace
