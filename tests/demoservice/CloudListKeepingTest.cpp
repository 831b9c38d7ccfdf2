#include "DemoService.h"

#include "cloud/CloudListSync.h"
#include "foundation/CProtocolStream.h"
#include "support/TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr qint32 kUser = 10001;

// A request of the cloud list protocol as the client sends it: command, tag, user, the rest.
QByteArray request(quint16 command, const std::function<void(CProtocolStream&)>& rest = {})
{
    CProtocolStream out;
    out.WriteUShort(command);
    out.WriteUShort(0);
    out.WriteInt(kUser);
    if (rest)
        rest(out);
    return CloudListSync::CloudProtocolPack(out.GetData());
}

QByteArray newList(const QString& name)
{
    return request(100, [&](CProtocolStream& out) {
        out.WriteUInt(0); // the client's LM version
        out.WriteUInt(1); // one operation
        out.WriteChar(1); // create
        out.WriteUInt(0);
        out.WriteUInt(5); // order weight
        out.WriteWordUnicodeString(name);
    });
}

QByteArray addSong(quint32 listID, const QString& name, char hashByte)
{
    return request(200, [&](CProtocolStream& out) {
        out.WriteUInt(listID);
        out.WriteUInt(0); // the client's FM version
        out.WriteUInt(1); // one song
        out.WriteChar(1); // add
        out.WriteUInt(0); // file id: the service gives it
        out.WriteMem(QByteArray(16, hashByte));
        out.WriteUInt(215000);
        out.WriteUInt(4000000);
        out.WriteUInt(0);
        out.WriteUShort(128);
        out.WriteWordUnicodeString(name);
        out.WriteUShort(0); // no music video
    });
}

// What the client reads of the user's lists: versions, list infos, each list's songs.
std::vector<QByteArray> readAll(DemoService& service)
{
    std::vector<QByteArray> answers;
    answers.push_back(service.cloudLists().answer(request(6)));
    answers.push_back(service.cloudLists().answer(request(10, [](CProtocolStream& out) {
        out.WriteUInt(0);
        out.WriteUInt(0);
    })));
    for (const quint32 listID : {1u, 2u}) {
        answers.push_back(service.cloudLists().answer(request(20, [listID](CProtocolStream& out) {
            out.WriteUInt(listID);
            out.WriteUInt(0);
            out.WriteUInt(0);
        })));
    }
    return answers;
}

// A user's lists and their songs outlive the service: a service started again on the same
// accounts file answers every read of them as the one before it did.
TEST(CloudListKeeping, ListsAndSongsSurviveARestartOfTheService)
{
    TempHome home;
    const std::string accounts = home.file("demo/accounts.txt").toStdString();
    std::vector<QByteArray> before;
    {
        DemoService service(DemoCatalogue::standard(), accounts);
        ASSERT_FALSE(service.cloudLists().answer(addSong(1, QStringLiteral("歌手 - 收藏的歌"), 'a')).isEmpty());
        ASSERT_FALSE(service.cloudLists().answer(newList(QStringLiteral("夜曲\t%"))).isEmpty());
        ASSERT_FALSE(service.cloudLists().answer(addSong(2, QStringLiteral("B - 第二首\n"), 'b')).isEmpty());
        ASSERT_FALSE(service.cloudLists().answer(addSong(2, QStringLiteral("C - 第三首"), 'c')).isEmpty());
        // A deleted song stays deleted.
        ASSERT_FALSE(service.cloudLists()
                         .answer(request(201,
                                         [](CProtocolStream& out) {
                                             out.WriteUInt(2);
                                             out.WriteUInt(0);
                                             out.WriteUInt(1);
                                             out.WriteUInt(2); // the second song's id
                                         }))
                         .isEmpty());
        EXPECT_EQ(service.cloudLists().songCount(kUser), 2u);
        before = readAll(service);
    }
    DemoService restarted(DemoCatalogue::standard(), accounts);
    EXPECT_EQ(restarted.cloudLists().songCount(kUser), 2u);
    EXPECT_EQ(readAll(restarted), before);
    const auto songs = CloudListSync::tokenOneCloudListInfos(readAll(restarted)[3]);
    ASSERT_TRUE(songs);
    ASSERT_EQ(songs->fileInfos.size(), 1);
    EXPECT_EQ(songs->fileInfos[0].fileName, QStringLiteral("C - 第三首"));
    // Nothing but the two files is left beside them.
    EXPECT_EQ(QDir(home.file("demo")).entryList(QDir::Files), QStringList({"accounts.txt", "cloudlists.txt"}));
}

} // namespace
