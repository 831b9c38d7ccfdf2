/*
 * Drives CloudFavoriteHttpDao against the service the fixture provides and checks what comes back
 * as entities, version numbers and HttpException codes. One test walks a list and a song through
 * add, duplicate add, query and delete, each step using ids and versions from the steps before;
 * the other scripts raw replies to pin how statuses and HTTP failures become codes. Both bodies
 * run on a worker thread through offMain, and codeOf turns a thrown exception into a number that
 * can be compared.
 */
#include "CloudFixture.h"

#include "cloud/CloudFavoriteHttpDao.h"

namespace {

const QVariantMap kHeader{{"UserAgent", "CloudTest"}};

// Returns 0 when fn throws nothing, so a call that wrongly succeeds shows up as a code mismatch.
// message is written only on a throw; after a success it still holds the text of an earlier call.
// Exceptions other than HttpException pass on to offMain.
quint32 codeOf(const std::function<void()>& fn, QString* message = nullptr)
{
    try {
        fn();
    } catch (const HttpException& e) {
        if (message)
            *message = e.reason();
        return e.errorCode();
    }
    return 0;
}

// A reply envelope holding the status (and the fields that follow, when given).
FakeService::Reply statusReply(quint16 status, const QByteArray& more = {})
{
    CProtocolStream body;
    body.WriteUShort(status);
    body.WriteMem(more);
    FakeService::Reply reply;
    reply.body = CloudListSync::CloudProtocolPack(body.GetData());
    return reply;
}

// The client blocks, so it runs off the main thread, as its callers do.
class CloudSecondClient : public CloudServiceTest {
protected:
    static void offMain(const std::function<void()>& body)
    {
        // An exception leaving a std::thread would end the whole process, so it is turned into a
        // test failure here. The join keeps body and its captured references alive for as long as
        // the thread runs.
        std::thread([&] {
            try {
                body();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "unexpected " << e.what();
            }
        }).join();
    }

    // ASSERT macros return from the function they stand in, which must therefore be void; a failed
    // one ends just that body.
    void roundTrip();
    void failures();

    const CloudFavoriteHttpDao dao;
};

void CloudSecondClient::roundTrip()
{
    const CloudVersionRep version = dao.getVersionThrowHttpExceptionWithUserID("42", kHeader);
    EXPECT_EQ(version.useId, 42u);
    EXPECT_EQ(version.lmVersion, 1u);
    EXPECT_TRUE(service.requestsTo(kPath).last().headers.value("user-agent").endsWith("-CloudTest"));

    CloudListEntity list;
    list.userID = "42";
    list.opType = 1;
    list.listName = "Blocking";
    // The add carries the version just read, 1, and the call writes the new one, 2, back into the
    // entity it was given.
    list.lmVersion = version.lmVersion;
    const CloudListRep made = dao.listOpThrowHttpException(list, kHeader);
    ASSERT_EQ(made.listArray.size(), 1);
    EXPECT_TRUE(list.hasUpload());
    EXPECT_EQ(list.lmVersion, 2u);
    CloudListEntity twin = list;
    // Set again so that the copy goes out with the same operation as the first time, whatever the
    // first call left in the field.
    twin.opType = 1;
    QString message;
    EXPECT_EQ(codeOf([&] { dao.listOpThrowHttpException(twin, kHeader); }, &message), 200u);
    EXPECT_EQ(message, "列表已存在");

    CloudFileEntity song;
    song.userID = "42";
    song.listID = list.listID;
    song.opType = 1;
    song.fileHash = QByteArray(16, '\x05');
    song.fileTimeLen = 245;
    song.fileSize = 4000;
    song.fileName = "tune";
    dao.addAndUpdateFileThrowHttpException(song, kHeader);
    EXPECT_TRUE(song.hasUpload());
    // The call changes the entity it is given: the name gains an extension here, while the same
    // song read through the file query below has none.
    EXPECT_EQ(song.fileName, "tune.mp3");
    EXPECT_EQ(song.fileTimeLen, 245u); // sent as 245000, read back by the 1000 rule
    CloudFileEntity again = song;
    again.opType = 1;
    EXPECT_EQ(codeOf([&] { dao.addAndUpdateFileThrowHttpException(again, kHeader); }, &message), 200u);
    EXPECT_EQ(message, "此歌曲已存在");

    const CloudListRep lists = dao.getLMThrowHttpExceptionWithUserID("42", 0, 0, kHeader);
    // Two lists, though this test made one: index 0 is a list it did not add, so the new one is
    // expected at index 1.
    ASSERT_EQ(lists.listArray.size(), 2);
    EXPECT_EQ(lists.listArray[1].listName, "Blocking");
    EXPECT_EQ(lists.listArray[1].userID, "42");
    const CloudFilesRep files = dao.getFileThrowHttpExceptionWithList(list, 0, kHeader);
    ASSERT_EQ(files.filesArray.size(), 1);
    EXPECT_EQ(files.filesArray[0].fileName, "tune");
    EXPECT_EQ(files.filesArray[0].fileTimeLen, 245u);
    EXPECT_TRUE(files.filesArray[0].needSynchronization);

    dao.deleteFileThrowHttpException(song, kHeader);
    // Code 200 also stands for the duplicate list and the duplicate song above; only the message
    // tells these refusals apart.
    EXPECT_EQ(codeOf([&] { dao.deleteFileThrowHttpException(song, kHeader); }, &message), 200u);
    EXPECT_EQ(message, "不存在此记录");
    EXPECT_EQ(cloud.songCount(42), 0u);
}

void CloudSecondClient::failures()
{
    // 401 is 256 + 145, so its low byte gives it the code and text of 145; the other three come
    // through unchanged.
    const struct {
        quint16 status;
        quint32 code;
        const char* message;
    } cases[] = {{145, 145, "未知错误"}, {150, 150, "未知异常"}, {401, 145, "未知错误"}, {147, 147, "版本不一致"}};
    for (const auto& c : cases) {
        script([&](const QByteArray&) { return std::optional(statusReply(c.status)); });
        QString message;
        EXPECT_EQ(codeOf([&] { dao.getLMThrowHttpExceptionWithUserID("1", 0, 0, kHeader); }, &message), c.code);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
    // The version query takes any status whose low byte is 144; the others take only 144.
    CProtocolStream fields;
    fields.WriteInt(9);
    fields.WriteUInt(3);
    script([&](const QByteArray&) { return std::optional(statusReply(400, fields.GetData())); });
    // 400 is 256 + 144, so the version query accepts it and reads 9 and 3 as its fields, while the
    // list query throws the reduced code 144.
    EXPECT_EQ(dao.getVersionThrowHttpExceptionWithUserID("9", kHeader).lmVersion, 3u);
    EXPECT_EQ(codeOf([&] { dao.getLMThrowHttpExceptionWithUserID("9", 0, 0, kHeader); }), 144u);
    // A good status with its fields missing: no read past the body.
    script([&](const QByteArray&) { return std::optional(statusReply(144, QByteArray(3, '\0'))); });
    // Three bytes cannot fill the two four-byte fields, so the answer must become error 145 and
    // not a version made of zeros.
    EXPECT_EQ(codeOf([&] { dao.getVersionThrowHttpExceptionWithUserID("9", kHeader); }), 145u);

    QString message;
    script([](const QByteArray&) { return std::optional(FakeService::Reply::text("", 500)); });
    // Failures met before a status can be read share code 999; the message separates a bad HTTP
    // code, which it quotes, from an empty body.
    EXPECT_EQ(codeOf([&] { dao.getVersionThrowHttpExceptionWithUserID("9", kHeader); }, &message), 999u);
    EXPECT_EQ(message, "返回码不是200:500");
    script([](const QByteArray&) { return std::optional(FakeService::Reply::text("")); });
    EXPECT_EQ(codeOf([&] { dao.getVersionThrowHttpExceptionWithUserID("9", kHeader); }, &message), 999u);
    EXPECT_EQ(message, "返回数据为空");
}

} // namespace

TEST_F(CloudSecondClient, ListsAndSongsRoundTripThroughTheService)
{
    offMain([this] { roundTrip(); });
}

TEST_F(CloudSecondClient, FailureStatusesAndHttpFailuresThrowTheirCodes)
{
    offMain([this] { failures(); });
}
