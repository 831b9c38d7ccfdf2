#include "SongTableFixture.h"

#include "cloud/CloudListFile.h"
#include "commonview/HDEditSimpleTableView.h"
#include "ui/ImageView.h"

namespace {

using Helpers = SongTableTest;

// The drag that stopD ends reaches whoever the inner table's delegate is.
class DecelerationLog : public ui::TableViewDelegate {
public:
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView) override { ended.append(scrollView); }
    QList<ui::ScrollView*> ended;
};

TEST_F(Helpers, TheNowPlayingTestTheAnimationEndAndTheDragEnd)
{
    const SongInfoPtr playing = song(QStringLiteral("晴天"));
    // Same 16 bytes as the hash of sameSong, but with upper-case hex digits, so a match needs a
    // comparison that ignores case.
    playing->setStrFileHash(QStringLiteral("00112233445566778899AABBCCDDEEFF"));
    auto sameSong = song(QStringLiteral("晴天"));
    sameSong->setStrFileHash(QStringLiteral("00112233445566778899aabbccddeeff"));
    // Keeps the fixture's default hash, while its address, built from the name, equals that of the
    // playing song. The address alone must not count as a match.
    auto otherHash = song(QStringLiteral("晴天"));
    auto file = std::make_shared<CloudListFile>();
    // A cloud entry holds the hash as 16 raw bytes, not as hex text, so the comparison has to
    // bridge the two forms.
    file->fileHash = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    auto otherFile = std::make_shared<CloudListFile>();
    otherFile->fileHash = QByteArray(16, '\1');
    const struct {
        const char* name;
        CellInfo::Object object;
        bool playing;
    } cases[] = {
        {"the same song, hash in other case", sameSong, true},
        {"same address, other hash", otherHash, false},
        {"other address", song(QStringLiteral("七里香")), false},
        {"a cloud list entry of the song", file, true},
        {"another cloud list entry", otherFile, false},
        {"no object", std::monostate{}, false},
        {"no song record", SongInfoPtr(), false},
    };
    // Must run before the engine gets its song.
    EXPECT_FALSE(HDSimpleTableView::isNowPlaySongInfo(sameSong)) << "nothing plays";
    engine.setCurPlaySongInfo(playing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HDSimpleTableView::isNowPlaySongInfo(c.object), c.playing);
    }

    auto* table = addTable<HDSimpleTableView>();
    table->setNowPlayIndexPathRow(4);
    EXPECT_EQ(table->nowPlayIndexPathRow(), 4);
    auto* spark = new ui::ImageView(QRectF(0, 0, 10, 10));
    table->addSubview(spark);
    table->setAnimationView(spark);
    table->animationDidStop(QStringLiteral("fly"), true);
    EXPECT_EQ(spark->superview(), table) << "no animation name of its own: the view stays";
    table->setAnimationIDStr(QStringLiteral("fly"));
    table->animationDidStop(QStringLiteral("other"), true);
    EXPECT_EQ(spark->superview(), table);
    table->animationDidStop(QStringLiteral("fly"), true);
    EXPECT_EQ(spark->superview(), nullptr);
    EXPECT_EQ(table->animationView(), spark) << "the table keeps it";

    // Thirty rows give the table something to scroll when the finger moves.
    fill(table, songs(30));
    DecelerationLog log;
    table->m_tableView()->setDelegate(&log);
    table->stopD();
    EXPECT_TRUE(log.ended.isEmpty()) << "not dragged";
    // The finger moves up 120 pt in two steps and is still down when stopD is called. One entry in
    // the log after the release shows that stopD and the release together report a single end, not
    // two.
    const QPointF at = table->m_tableView()->mapToScene(QPointF(300, 400));
    press(at);
    move(at - QPointF(0, 60));
    move(at - QPointF(0, 120));
    table->stopD();
    release(at - QPointF(0, 120));
    ASSERT_EQ(log.ended.size(), 1);
    EXPECT_EQ(log.ended.first(), table->m_tableView());
    // The log is a local object, so the table takes its delegate role back before the log is
    // destroyed.
    table->m_tableView()->setDelegate(table);
}

TEST_F(Helpers, KeyMatchingOfTheEditTable)
{
    auto* table = addTable<HDEditSimpleTableView>();
    EXPECT_TRUE(table->rangesForKey(QStringLiteral("Abc abc"), QStringLiteral("abc")).isEmpty()) << "no store";
    QMap<QString, QString> store;
    // The table writes into this map through the pointer, so the map must outlive the calls below.
    table->setKeydict(&store);
    const struct {
        const char* text;
        const char* key;
        QStringList keys;
    } cases[] = {
        {"Love me LOVE", "love", {"LOVE", "Love"}},
        {"no match", "zz", {"LOVE", "Love"}},
        {"天天向上", "天天", {"LOVE", "Love", "天天"}},
    };
    // The cases share one store and their order matters: each result lists all keys gathered so
    // far. "zz" adds nothing and still returns the two from before. QMap sorts its keys, which
    // puts "LOVE" ahead of "Love" (O sorts before o).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(table->rangesForKey(QString::fromUtf8(c.text), QString::fromUtf8(c.key)), c.keys);
    }
    // The store maps the text as found to the key that was searched for.
    EXPECT_EQ(store.value(QStringLiteral("Love")), QStringLiteral("love"));
    // The first argument is looked for inside the second, ignoring case.
    EXPECT_TRUE(HDEditSimpleTableView::isRangString(QStringLiteral("ab"), QStringLiteral("xABy")));
    EXPECT_FALSE(HDEditSimpleTableView::isRangString(QStringLiteral("ab"), QString()));
    table->setKeys({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(table->keys(), (QStringList{"a", "b"}));
}

} // namespace
