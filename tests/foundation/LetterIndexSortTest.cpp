/*
 * Checks how song lists and plain texts are sorted by first letter. The lowest layer maps one
 * UTF-16 unit to a letter; the sort by title builds on it, giving back the ordered songs, a letter
 * set on each of them and a map from section letter to the row where that section starts. The
 * helpers build songs from titles and turn a result back into plain lists to compare. Older
 * sorting functions, which return a list without a map, are held to their own orders at the end.
 */
#include "foundation/MXCommonTools.h"
#include "foundation/PinyinFirstLetter.h"
#include "library/SongInfo.h"

#include <gtest/gtest.h>

namespace {

QList<SongInfoPtr> songsTitled(const QStringList& titles)
{
    QList<SongInfoPtr> songs;
    for (const QString& title : titles) {
        auto song = std::make_shared<SongInfo>();
        song->setMusictitle(title);
        songs.append(song);
    }
    return songs;
}

QStringList titlesOf(const QList<SongInfoPtr>& songs)
{
    QStringList titles;
    // Each pointer is dereferenced unchecked, so a sort that let a null entry through would crash
    // here rather than fail a comparison.
    for (const SongInfoPtr& song : songs)
        titles.append(song->musictitle());
    return titles;
}

QStringList lettersOf(const QList<SongInfoPtr>& songs)
{
    QStringList letters;
    for (const SongInfoPtr& song : songs)
        letters.append(song->PYFirstLetter());
    return letters;
}

TEST(PinyinFirstLetterTest, ChineseCharactersGiveTheirInitialOthersTheirLowByte)
{
    // 0x4E00 and 0x9FA5 are the ends of the range looked up by pinyin. Their neighbours 0x4DFF and
    // 0x9FA6 already fall back to the low byte, 0xFF and 0xA6, and 0x0100 shows that this byte may
    // be zero.
    const struct {
        char16_t unit;
        unsigned char letter;
    } cases[] = {
        {0x4E00, 'y'}, {0x4E2D, 'z'}, {0x738B, 'w'}, {0x674E, 'l'}, {0x5F20, 'z'},  {0x5B89, 'a'},  {0x9FA5, 'y'},
        {u'a', 'a'},   {u'Q', 'Q'},   {u'#', '#'},   {0x3042, 'B'}, {0x4DFF, 0xFF}, {0x9FA6, 0xA6}, {0x0100, 0x00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pinyinFirstLetter(c.unit), c.letter) << std::hex << int(c.unit);
}

TEST(PinyinFirstLetterTest, TableHoldsOnlyInitialsPinyinCanStartWith)
{
    for (char16_t unit = 0x4E00; unit <= 0x9FA5; ++unit) {
        // No pinyin syllable starts with i, u or v, so one of these would mean a wrong table
        // entry.
        const unsigned char letter = pinyinFirstLetter(unit);
        ASSERT_TRUE(letter >= 'a' && letter <= 'z' && letter != 'i' && letter != 'u' && letter != 'v')
            << std::hex << int(unit) << " -> " << int(letter);
    }
}

TEST(LetterIndexSortTest, SongsGoIntoSectionsWithAnIndex)
{
    const QList<SongInfoPtr> songs = songsTitled({"张三", "apple", "Banana", "123", "#1"});
    const auto sections = MXCommonTools::sortArrayAndForIndex(songs, "musictitle");

    EXPECT_EQ(titlesOf(sections.songs), QStringList({"apple", "Banana", "张三", "#1", "123"}));
    EXPECT_EQ(lettersOf(sections.songs), QStringList({"A", "B", "Z", "#", "#"}));
    EXPECT_EQ(sections.sectionStarts.size(), 27);
    // The 27 sections are A to Z and then #. A letter without songs takes the start of the next
    // section that has some: C to Y give 2, the row of "张三" under Z. Rows are held as text, not
    // numbers.
    const QMap<QString, QString> expected{{"A", "0"}, {"B", "1"}, {"C", "2"}, {"Y", "2"}, {"Z", "2"}, {"#", "3"}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(sections.sectionStarts.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(songs.size(), 5); // the caller's list is left as it was
    EXPECT_EQ(songs.first()->musictitle(), "张三");
}

TEST(LetterIndexSortTest, SongsWithoutTitleAreLeftOut)
{
    QList<SongInfoPtr> songs = songsTitled({"", "bee", "", "ant"});
    songs.append(nullptr);
    const auto sections = MXCommonTools::sortArrayAndForIndex(songs, "musictitle");
    // Empty titles and the null entry are dropped before rows are counted. Sections after the last
    // song start at 2, which is the number of songs, so a start taken from the map can lie one
    // past the last row.
    EXPECT_EQ(titlesOf(sections.songs), QStringList({"ant", "bee"}));
    EXPECT_EQ(sections.sectionStarts.value("B"), "1");
    EXPECT_EQ(sections.sectionStarts.value("C"), "2");
    EXPECT_EQ(sections.sectionStarts.value("#"), "2");
}

TEST(LetterIndexSortTest, WithinASectionTitlesKeepCodeUnitOrder)
{
    const auto sections =
        MXCommonTools::sortArrayAndForIndex(songsTitled({"安", "apple", "Apple", "爱", "Zoo"}), "musictitle");
    // Section A takes both cases and the Chinese titles, ordered by code unit: A is 0x41, a is
    // 0x61, 安 is U+5B89 and 爱 is U+7231.
    EXPECT_EQ(titlesOf(sections.songs), QStringList({"Apple", "apple", "安", "爱", "Zoo"}));
    EXPECT_EQ(lettersOf(sections.songs), QStringList({"A", "A", "A", "A", "Z"}));
    EXPECT_EQ(sections.sectionStarts.value("Z"), "4");
}

TEST(LetterIndexSortTest, OtherScriptsTakeTheLowByteOfTheirFirstUnit)
{
    // U+3042 gives B, U+00E9 (é) and U+00DF (ß) are no section letters.
    const auto sections =
        MXCommonTools::sortArrayAndForIndex(songsTitled({"あい", "étude", "ßtraße", "bad"}), "musictitle");
    // The low byte of U+3042 is 0x42, the letter B. Inside # the ß (0xDF) comes before the é
    // (0xE9).
    EXPECT_EQ(titlesOf(sections.songs), QStringList({"bad", "あい", "ßtraße", "étude"}));
    EXPECT_EQ(lettersOf(sections.songs), QStringList({"B", "B", "#", "#"}));
    EXPECT_EQ(sections.sectionStarts.value("#"), "2");
}

TEST(LetterIndexSortTest, AnyOtherKeySortsDescendingWithoutSections)
{
    QList<SongInfoPtr> songs = songsTitled({"b", "c", "a"});
    songs[0]->setBitrate(128);
    songs[1]->setBitrate(320);
    songs[2]->setBitrate(64);

    const auto byRate = MXCommonTools::sortArrayAndForIndex(songs, "bitrate");
    EXPECT_EQ(titlesOf(byRate.songs), QStringList({"c", "b", "a"}));
    EXPECT_TRUE(byRate.sectionStarts.isEmpty());
    EXPECT_TRUE(byRate.songs.first()->PYFirstLetter().isEmpty());

    // An unknown key leaves the songs in the order given, which also shows that the sort by
    // bitrate did not reorder the caller's list.
    const auto unknown = MXCommonTools::sortArrayAndForIndex(songs, "noSuchKey");
    EXPECT_EQ(titlesOf(unknown.songs), QStringList({"b", "c", "a"}));
    EXPECT_TRUE(unknown.sectionStarts.isEmpty());
}

// The library hands its songs newest first: songs of one title stay in that order.
TEST(LetterIndexSortTest, SongsOfOneTitleKeepTheOrderGiven)
{
    // The file name holds the place in the input, the one thing that tells songs of the same title
    // apart. The a stands at 3, the two 爱 at 1 and 4, the two b at 0 and 2, so an unstable sort
    // would show as a swapped pair.
    const QList<SongInfoPtr> songs = songsTitled({"b", "爱", "b", "a", "爱"});
    for (qsizetype i = 0; i < songs.size(); ++i)
        songs[i]->setFileName(QString::number(i));
    const auto fileNamesOf = [](const QList<SongInfoPtr>& sorted) {
        QStringList names;
        for (const SongInfoPtr& song : sorted)
            names.append(song->fileName());
        return names;
    };
    EXPECT_EQ(fileNamesOf(MXCommonTools::sortArrayAndForIndex(songs, "musictitle").songs),
              QStringList({"3", "1", "4", "0", "2"}));
    EXPECT_EQ(fileNamesOf(MXCommonTools::sortEditLocalListArray(songs, "musictitle")),
              QStringList({"3", "1", "4", "0", "2"}));
}

TEST(LetterIndexSortTest, OlderFormsGroupLettersByCaseThenTheRest)
{
    const QStringList texts{"张", "1a", "爱", "apple", "Apple", "bee", "#x"};
    EXPECT_EQ(MXCommonTools::sortStringArrayWithOnlyABC(texts),
              QStringList({"Apple", "apple", "爱", "bee", "张", "#x", "1a"}));
    // Here texts of one group stay as given: 爱 before "apple" and "1a" before "#x". The form above
    // orders them by code unit instead, so the two can't stand in for each other.
    EXPECT_EQ(MXCommonTools::sortStringArray(texts), QStringList({"Apple", "爱", "apple", "bee", "张", "1a", "#x"}));

    const QList<SongInfoPtr> songs = songsTitled(texts);
    const QStringList grouped{"Apple", "apple", "爱", "bee", "张", "#x", "1a"};
    EXPECT_EQ(titlesOf(MXCommonTools::sortArray(songs, "musictitle")), grouped);
    EXPECT_EQ(titlesOf(MXCommonTools::sortEditListArray(songs, "musictitle")), grouped);
    EXPECT_EQ(titlesOf(MXCommonTools::sortEditLocalListArray(songs, "musictitle")), grouped);
}

} // namespace
