#include "NowPlayingFixture.h"

#include "screens/nowplaying/SearchLyricHD.h"
#include "screens/nowplaying/SearchLyricHDDelegate.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"

namespace {

struct Chooser : SearchLyricHDDelegate {
    void SearchLyricHDSelectionLyric(SearchLyricHD*, const LyricSearchContent& lyric) override { chosen.append(lyric); }
    void SearchLyricHDClose(SearchLyricHD*) override { ++closed; }
    QList<LyricSearchContent> chosen;
    int closed = 0;
};

} // namespace

using SearchLyricPanel = NowPlayingTest;

TEST_F(SearchLyricPanel, FindsCandidatesAndHandsTheChosenOneOn)
{
    SearchLyricHD panel(QRectF(0, 0, 520, 420));
    Chooser chooser;
    panel.setDelegate(&chooser);
    panel.SearchLyricOnNet(); // both fields empty: nothing asked
    EXPECT_EQ(service.requestCount(QString::fromLatin1(DemoLyrics::kPath)), 0);

    panel.setSingerText(QStringLiteral("Demo Trio"));
    panel.SearchLyricOnNet();
    EXPECT_EQ(panel.tipText(), QStringLiteral("正在搜索歌词"));
    ASSERT_TRUE(processEventsUntil([&] { return panel.isShowingResults(); }));
    const auto asked = service.requestsTo(QString::fromLatin1(DemoLyrics::kPath));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query.value(QStringLiteral("keyword")), QStringLiteral("Demo Trio-"));
    EXPECT_EQ(panel.resultTable()->numberOfRowsInSection(0), 1);
    ASSERT_TRUE(ui::Renderer::savePng(&panel, output(QStringLiteral("SearchLyricHD.png"))));

    panel.ConfirmLyric(); // no row chosen yet
    EXPECT_TRUE(chooser.chosen.isEmpty());
    panel.didSelectRow(panel.resultTable(), {0, 0});
    panel.ConfirmLyric();
    ASSERT_EQ(chooser.chosen.size(), 1);
    EXPECT_EQ(chooser.chosen[0].lyricID, 3u);
    EXPECT_EQ(chooser.chosen[0].songName, QStringLiteral("Demo Tone 3"));

    panel.BackToSearch();
    EXPECT_EQ(panel.selectRow(), -1);
    panel.ConfirmLyric();
    EXPECT_EQ(chooser.chosen.size(), 1) << "back clears the choice";
    panel.CloseEvent();
    EXPECT_EQ(chooser.closed, 1);
}

TEST_F(SearchLyricPanel, SaysWhenNothingMatches)
{
    SearchLyricHD panel(QRectF(0, 0, 520, 420));
    panel.setSongText(QStringLiteral("Nothing Like It"));
    panel.SearchLyricOnNet();
    ASSERT_TRUE(processEventsUntil([&] { return panel.tipText() == QStringLiteral("没有匹配的歌词"); }));
    EXPECT_FALSE(panel.isShowingResults());
}
