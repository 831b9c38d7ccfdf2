#include "ProbeLists.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/KeySearchSingerInfo.h"
#include "catalogue/KeySearchSingerProtocol.h"
#include "catalogue/NetListProtocol.h"
#include "catalogue/RadioProtocol.h"
#include "catalogue/RadioSong.h"
#include "catalogue/RadioSongResponse.h"
#include "catalogue/SongResponseInfo.h"
#include "onlinelist/HDSingerListData.h"
#include "onlinelist/NetListReply.h"
#include "onlinelist/NetListTypeTable.h"
#include "onlinelist/NetSearchListData.h"
#include "onlinelist/RazOdezoListParser.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The entries of an answer's array, joined: count objects of two members each, named by a text
// of nameLength letters.
QByteArray entries(int count, int nameLength)
{
    const QByteArray name(nameLength, 'n');
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + QByteArray(R"({"filename":")") + name + R"(","hash":"H)" + QByteArray::number(i)
            + "\"}";
    return out;
}

QByteArray emptyEntries(int count)
{
    QByteArray out = "{}";
    for (int i = 1; i < count; ++i)
        out += ",{}";
    return out;
}

// Every road that reads a list answer: how it wraps its entries, and how many of them it took.
struct Road {
    std::string name;
    std::function<QByteArray(const QByteArray& entries)> answer;
    std::function<qsizetype(const QByteArray& body)> read;
};

QByteArray inData(const QByteArray& e) { return R"({"status":1,"error":"","recordcount":1,"data":[)" + e + "]}"; }

std::vector<Road> roads()
{
    std::vector<Road> all = {
        {"song list", inData,
         [](const QByteArray& b) {
             const auto reply = NetListProtocol::TokenSongData(b);
             return reply ? reply->songs.size() : 0;
         }},
        {"search songs", [](const QByteArray& e) { return R"({"status":1,"songdata":[)" + e + "]}"; },
         [](const QByteArray& b) {
             const auto reply = KeySearchSingerProtocol::TokenData(b);
             return reply ? reply->songs.size() : 0;
         }},
        {"station songs", [](const QByteArray& e) { return R"({"status":1,"data":[{"fmid":7,"songs":[)" + e + "]}]}"; },
         [](const QByteArray& b) {
             const auto reply = RadioProtocol::radioSongResponse(b);
             return reply && !reply->radioSongs.isEmpty() ? reply->radioSongs.first()->songs.size() : 0;
         }},
        {"older song list", inData,
         [](const QByteArray& b) {
             BillLists list;
             RazOdezoListParser::parse(RazOdezoListParser::Kind::SongList, b, list, nullptr);
             return list.songinfos.size();
         }},
        {"older search", inData,
         [](const QByteArray& b) {
             const auto search = NetSearchListData::initNetSearchListData();
             search->didReceiveData(b, QString());
             const qsizetype found = search->searchList().size();
             NetSearchListData::reset();
             return found;
         }},
        {"singer category",
         [](const QByteArray& e) { return R"({"status":1,"data":[{"title":"A","subsinger":[)" + e + "]}]}"; },
         [](const QByteArray& b) {
             const auto list = HDSingerListData::tokenNewSingerListCommend(b);
             return list && !list->sectionSingerInfoArry.isEmpty() ? list->sectionSingerInfoArry.first().size() : 0;
         }},
    };
    // The registry's song lists: albums, lists, rankings, classes, a class's best, a singer's
    // songs, new songs, and the search page's songs.
    for (const int type : {3, 4, 5, 6, 9, 13, 27, 18}) {
        const bool search = type == 18;
        all.push_back({"registry type " + std::to_string(type),
                       search ? all[1].answer : inData, [type](const QByteArray& b) {
                           const NetListReplyPtr reply = NetListTypeTable::tokenData(type, b);
                           return reply ? reply->count() : 0;
                       }});
    }
    return all;
}

// A list answer is read whole while it holds no more values and characters than a real list
// could; past either bound the whole answer is refused before the reader builds anything.
TEST(ListAnswerBounds, EachListRoadReadsARealListAndRefusesOnePastTheBounds)
{
    const struct {
        const char* shape;
        QByteArray entries;
        qsizetype read;
    } shapes[] = {
        {"1,000 songs of short names", entries(1000, 20), 1000},
        {"30 songs of 5,000-letter names", entries(30, 5000), 30},
        {"3,000 songs of three values each", entries(3000, 1), 0},
        {"9,000 empty songs", emptyEntries(9000), 0},
        {"two songs of 150,000-letter names", entries(2, 150000), 0},
    };
    for (const Road& road : roads()) {
        for (const auto& shape : shapes)
            EXPECT_EQ(road.read(road.answer(shape.entries)), shape.read) << road.name << ": " << shape.shape;
    }
}

// The probe's runaway answers, as the demo service gives them, refused by the catalogue's reader.
TEST(ListAnswerBounds, TheServiceRunawayAnswersAreRefused)
{
    for (const std::string mode : {"empty-1000000", "names-40"}) {
        const auto answer = ProbeLists::forMode(mode, {"0123456789abcdef0123456789abcdef"});
        ASSERT_TRUE(answer) << mode;
        ASSERT_LE(qsizetype(answer->size()), CatalogueJson::kMaxReplyBytes) << mode;
        EXPECT_FALSE(CatalogueJson::parseObject(QByteArray::fromStdString(*answer))) << mode;
    }
}

// A reader that unpacks an answer itself stops at the bytes it takes: the service's packed answer
// that unpacks to just those bytes is read, one a byte longer comes back packed and is refused.
TEST(ListAnswerBounds, AnAnswerUnpackedByItsReaderStopsAtTheBytesTheReaderTakes)
{
    for (const qsizetype extra : {0, 1}) {
        const auto answer = ProbeLists::wireAnswer("gzip-" + std::to_string(CatalogueJson::kMaxReplyBytes + extra), {});
        ASSERT_TRUE(answer && answer->gzip);
        const QByteArray packed = QByteArray::fromStdString(*answer->body);
        ASSERT_LT(packed.size(), CatalogueJson::kMaxReplyBytes / 100);
        const QByteArray read = CatalogueJson::unpacked(packed);
        EXPECT_EQ(read.size(), extra ? packed.size() : CatalogueJson::kMaxReplyBytes);
        EXPECT_EQ(CatalogueJson::parseObject(read).has_value(), extra == 0) << extra;
    }
}

} // namespace
