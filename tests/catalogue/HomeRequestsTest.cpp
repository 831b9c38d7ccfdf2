/*
 * Exercises the hot-keyword and banner code with scripted configuration and literal JSON replies,
 * comparing the addresses built and the values parsed. The address builders are static and read
 * whatever configuration is loaded at that moment, so a test loads first and builds afterwards.
 * Keyword parsing has two outcomes: it returns the keyword list and it also fills a shared store,
 * which the test reads back through the factory's instance. Replies that are refused must leave
 * that store as it was.
 */
#include "ScriptedConfig.h"

#include "catalogue/BannerImageProtocol.h"
#include "catalogue/SearchCommend.h"
#include "catalogue/SearchHOtKeyInfoFactory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Names the entries k0, k1 and so on, so an index in the result tells which keyword landed there;
// the two game entries stay fixed whatever the count.
QByteArray hotKeywordReply(int status, int keywords)
{
    QJsonArray data;
    for (int i = 0; i < keywords; ++i)
        data.append(QJsonObject{{"keyword", QString("k%1").arg(i)}});
    QJsonArray games{QJsonObject{{"keyword", "g1"}, {"url", "http://g/1"}},
                     QJsonObject{{"keyword", "g2"}, {"url", "http://g/2"}}};
    return QJsonDocument(QJsonObject{{"status", status}, {"data", data}, {"gamedata", games}}).toJson();
}

TEST(HomeRequestsTest, HotKeywordAddress)
{
    ScriptedConfig config;
    EXPECT_EQ(SearchCommend::searchCommendURL(), "");
    // With both addresses filled in, the second one wins over the first.
    config.load({{"topkeyword", {"http://v/k.php", "http://c/k.php", ""}}});
    EXPECT_EQ(SearchCommend::searchCommendURL(), "http://c/k.php?cmd=301&plat=3");
    config.load({{"topkeyword", {"http://v/k.php", "", ""}}});
    EXPECT_EQ(SearchCommend::searchCommendURL(), "http://v/k.php?cmd=301&plat=3");
    // A relative second address counts as unusable, just like an empty one, so the first is taken.
    config.load({{"topkeyword", {"http://v/k.php", "/relative", ""}}});
    EXPECT_EQ(SearchCommend::searchCommendURL(), "http://v/k.php?cmd=301&plat=3");
    // Loading an empty set drops the earlier entry, and this address has no built-in default to
    // fall back on.
    config.load({});
    EXPECT_EQ(SearchCommend::searchCommendURL(), "");
}

TEST(HomeRequestsTest, HotKeywordsFillTheStore)
{
    const auto store = SearchHOtKeyInfoFactory::SearchHOtKeyInfoFactoryInstance();
    const auto keywords = SearchCommend::tokenSearchCommend(hotKeywordReply(1, 20));
    ASSERT_TRUE(keywords);
    EXPECT_EQ(keywords->size(), 20);
    EXPECT_EQ(keywords->last(), "k19");
    const auto entries = store->keyArray();
    // The returned list keeps 20 keywords but the store holds 14 entries: k0 to k11 at indices 0
    // to 11, then the two games at 12 and 13.
    ASSERT_EQ(entries.size(), 14);
    EXPECT_EQ(entries[11].keyWord, "k11");
    EXPECT_FALSE(entries[11].isGameType);
    EXPECT_EQ(entries[12].keyWord, "g1");
    EXPECT_EQ(entries[13].gameOtherUrl, "http://g/2");
    EXPECT_TRUE(entries[13].isGameType);

    // Status 0, a missing status, an array, an empty body and a status that is no number are
    // refused, and the 14 entries from before survive.
    for (const QByteArray& refused :
         {hotKeywordReply(0, 3), QByteArray("{}"), QByteArray("[]"), QByteArray(), QByteArray(R"({"status": "x1"})")}) {
        EXPECT_FALSE(SearchCommend::tokenSearchCommend(refused));
        EXPECT_EQ(store->keyArray().size(), 14);
    }

    // A status sent as text is accepted, and an entry without a keyword still counts as an empty
    // one. The store is replaced, not extended: 1 entry, not 15.
    const auto blank = SearchCommend::tokenSearchCommend(R"({"status": "1", "data": [{}]})");
    ASSERT_TRUE(blank);
    EXPECT_EQ(*blank, QStringList({""}));
    ASSERT_EQ(store->keyArray().size(), 1);
    EXPECT_TRUE(store->keyArray()[0].keyWord.isEmpty());
    store->setKeyArrayObject();
    EXPECT_TRUE(store->keyArray().isEmpty());
}

TEST(HomeRequestsTest, BannerAddresses)
{
    ScriptedConfig config;
    EXPECT_EQ(BannerImageProtocol::bannerImagesRequestURLWithCount(5),
              "http://svc/new/app/i/tool.php?cmd=512&plat=3&num=5");
    EXPECT_EQ(BannerImageProtocol::bannerImagesRequestURLWithCount(0),
              "http://svc/new/app/i/tool.php?cmd=512&plat=3&num=0");
    // Zero is a valid count, but a negative one gives a null address.
    EXPECT_TRUE(BannerImageProtocol::bannerImagesRequestURLWithCount(-1).isNull());
    config.load({{"banner", {"http://cdn/t.php", "", "http://src/t.php"}}});
    EXPECT_EQ(BannerImageProtocol::bannerImagesRequestURLWithCount(2), "http://cdn/t.php?cmd=512&plat=3&num=2");
    // The address without CDN comes from the third value of the entry, the ordinary one from the
    // first.
    EXPECT_EQ(BannerImageProtocol::bannerImagesRequestURLWithCountWithoutCDN(2),
              "http://src/t.php?cmd=512&plat=3&num=2");
}

TEST(HomeRequestsTest, Banners)
{
    auto r = BannerImageProtocol::tokenData(R"({"status": 0, "error": "e", "recordcount": 5, "data": [
        {"action": 1, "extra": {"cid": 7, "ctype": "2", "cname": "N", "singer": "S",
                                "publishtime": "p", "imgurl": "i", "href": "h"},
         "publishtime": "t", "bannerurl": "b", "description": "d"},
        {"action": 1, "extra": {"href": "h"}},
        {"action": 3, "extra": {"href": "http://page", "cid": 3}},
        {"action": 4, "extra": {"href": "x"}},
        {"action": 2, "extra": {}},
        {"action": 2}]})");
    ASSERT_TRUE(r);
    // Status 0 does not stop the banners from being read here.
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->error, "e");
    EXPECT_EQ(r->recordCount, 5);
    ASSERT_EQ(r->bannerInfos.size(), 6);
    const BannerInfo& list = *r->bannerInfos[0];
    ASSERT_TRUE(list.extra);
    EXPECT_EQ(list.extra->cid, 7);
    EXPECT_EQ(list.extra->ctype, 2);
    EXPECT_EQ(list.extra->imageurl, "i");
    // For action 1 the href is dropped although the reply carries "h"; action 3 is the reverse,
    // keeping href while its cid of 3 reads as 0.
    EXPECT_TRUE(list.extra->href.isEmpty());
    EXPECT_EQ(list.publistime, "t");
    EXPECT_EQ(list.bannerURL, "b");
    ASSERT_TRUE(r->bannerInfos[1]->extra);
    EXPECT_TRUE(r->bannerInfos[1]->extra->href.isEmpty());
    ASSERT_TRUE(r->bannerInfos[2]->extra);
    EXPECT_EQ(r->bannerInfos[2]->extra->href, "http://page");
    EXPECT_EQ(r->bannerInfos[2]->extra->cid, 0);
    // Actions 4 and 2 yield no extra, yet their banners stay in the list, which is why six entries
    // are counted above.
    EXPECT_FALSE(r->bannerInfos[3]->extra);
    EXPECT_FALSE(r->bannerInfos[4]->extra);
    EXPECT_FALSE(r->bannerInfos[5]->extra);

    EXPECT_FALSE(BannerImageProtocol::tokenData(""));
    EXPECT_FALSE(BannerImageProtocol::tokenData("<html>"));
}

} // namespace
