/*
 * Checks the cloud list protocol at byte level, without any server: replies are built by hand and
 * given to the parsers, and built requests are unpacked and read back field by field. Both
 * directions use the same envelope, so its test comes first. The list parser and the edit parsers
 * also change the table in the shared list manager, which the fixture therefore resets around each
 * test. The later tests cover replies that are cut short, promise too much or hold more records
 * than are accepted.
 */
#include "cloud/CloudFavoriteHttpDao.h"
#include "cloud/CloudListSync.h"
#include "cloud/CloudRecordReader.h"
#include "cloud/CollectListMgr.h"
#include "foundation/CProtocolStream.h"
#include "foundation/NSStringMD5.h"
#include "foundation/StatisticInfo.h"
#include "library/SongInfo.h"
#include "settings/HttpException.h"

#include <gtest/gtest.h>

namespace {

// Takes ints so that values such as 0xFF can stand in the braces without a narrowing error.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

QByteArray reply(const CProtocolStream& body) { return CloudListSync::CloudProtocolPack(body.GetData()); }

// Undoes the envelope of a request, leaving a stream that starts at the two command bytes.
CProtocolStream requestBody(const QByteArray& envelope)
{
    return CProtocolStream(CloudListSync::CloudProtocolUnPack(envelope), 0);
}

// The weight is the third field. It decides the place of a list, whatever order the records were
// written in.
void writeListRecord(CProtocolStream& s, quint32 id, quint32 weight, const QString& name)
{
    s.WriteUInt(id);
    s.WriteUInt(3);
    s.WriteUInt(weight);
    s.WriteUInt(0);
    s.WriteWordUnicodeString(name);
}

// A files reply (command 20) of the given file records, written by fn.
QByteArray filesReply(quint32 count, const std::function<void(CProtocolStream&)>& records)
{
    // The fields before the records take 26 bytes: two for the status 144, four for the user and
    // five numbers of four bytes. The callback must write exactly as many records as count says,
    // because a reply with too few bytes is refused.
    CProtocolStream s;
    s.WriteUShort(144);
    s.WriteInt(42);
    s.WriteUInt(5);
    s.WriteUInt(2);
    s.WriteUInt(count);
    s.WriteUInt(0);
    s.WriteUInt(count);
    records(s);
    return reply(s);
}

// Stops before the 16-bit field that tells whether an extra block follows; the caller has to write
// that field, or the next record is read out of step.
void writeFileRecord(CProtocolStream& s, quint32 id, quint32 length, quint32 weight)
{
    s.WriteUInt(id);
    // Only the low eight bits of the id go into the hash, so ids 1 and 257 share one. The file
    // name holds the full id.
    s.WriteMem(QByteArray(16, char(id)));
    s.WriteUInt(length);
    s.WriteUInt(100);
    s.WriteUInt(weight);
    s.WriteUShort(128);
    s.WriteWordUnicodeString(QStringLiteral("f%1.mp3").arg(id));
}

// The manager is one object for the whole process. Resetting it on both sides keeps lists of one
// test out of the next and out of other suites.
class CloudProtocol : public ::testing::Test {
protected:
    void SetUp() override { CollectListMgr::resetInstance(); }
    void TearDown() override { CollectListMgr::resetInstance(); }
    static std::shared_ptr<CollectListMgr> manager() { return CollectListMgr::collectLisgMgr(); }
};

} // namespace

TEST_F(CloudProtocol, EnvelopePacksAndUnpacksTheKnownBytes)
{
    // An empty body still gives the full header of ten bytes.
    EXPECT_EQ(CloudListSync::CloudProtocolPack({}), bytes({1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    const QByteArray abc = bytes({1, 0, 3, 0, 0, 0, 0x3D, 0xBE, 0xDB, 0xCA, 0xFF, 0x65, 0x1E});
    EXPECT_EQ(CloudListSync::CloudProtocolPack("abc"), abc);
    EXPECT_EQ(CloudListSync::CloudProtocolUnPack(abc), "abc");

    // The length field is not believed: everything after the header is the body.
    for (const int length : {0, 1, 200}) {
        // Changes the low byte of the length, which starts at offset 2. The true length is 3, so 0
        // and 1 claim too little and 200 too much.
        QByteArray lying = abc;
        lying[2] = char(length);
        EXPECT_EQ(CloudListSync::CloudProtocolUnPack(lying), "abc");
    }
    // Adds the two scrambled bytes of another envelope without its header, making 3 + 2 = 5. Only
    // the size is compared, as those two were scrambled under a different CRC.
    QByteArray longer = abc + CloudListSync::CloudProtocolPack("de").mid(10);
    EXPECT_EQ(CloudListSync::CloudProtocolUnPack(longer).size(), 5);
    // A wrong CRC unscrambles with the wrong key, all the same length.
    QByteArray altered = abc;
    // The CRC starts at offset 6. Changing it does not make unpacking fail, so a caller cannot
    // take a non-empty result as proof that the envelope was intact.
    altered[6] = char(0x3E);
    EXPECT_EQ(CloudListSync::CloudProtocolUnPack(altered).size(), 3);
    EXPECT_NE(CloudListSync::CloudProtocolUnPack(altered), "abc");
    // Shorter than the header: nothing.
    EXPECT_TRUE(CloudListSync::CloudProtocolUnPack(abc.left(9)).isEmpty());
}

TEST_F(CloudProtocol, ReadRequestsCarryTheHeadAndTheirFields)
{
    // The user is given as text, and its leading digits count: "123abc" becomes 123.
    CProtocolStream version = requestBody(CloudListSync::cloudLMVersion("123abc"));
    EXPECT_EQ(version.ReadUShort(), 6);
    EXPECT_EQ(version.ReadUShort(), 6950);
    EXPECT_EQ(version.ReadInt(), 123);
    // The channel is cut to 16 bits on the wire, so the expected value is cut in the same way.
    EXPECT_EQ(version.ReadUShort(), quint16(StatisticInfo::channelFlag().toInt()));
    EXPECT_EQ(version.ReadUChar(), 0);
    // The digest travels as 16 raw bytes, not as its text of 32 digits, hence the conversion
    // before comparing.
    EXPECT_EQ(version.ReadMem(16).toHex(), NSStringMD5::md5(StatisticInfo::udid()).toLatin1());
    // Standing at the end proves that no field follows the digest.
    EXPECT_EQ(version.GetPos(), quint32(version.GetLength()));

    // A leading minus sign is kept, so the user field is read as a signed number.
    CProtocolStream infos = requestBody(CloudListSync::cloudListInfos("-7", 9, 4));
    EXPECT_EQ(infos.ReadUShort(), 10);
    infos.ReadUShort();
    EXPECT_EQ(infos.ReadInt(), -7);
    EXPECT_EQ(infos.ReadUInt32(), 9u);
    EXPECT_EQ(infos.ReadUInt32(), 4u);

    // Text without leading digits gives user 0 and the request is built all the same.
    CProtocolStream files = requestBody(CloudListSync::cloudListFileInfo("no number", 5, 8, 0));
    EXPECT_EQ(files.ReadUShort(), 20);
    files.ReadUShort();
    EXPECT_EQ(files.ReadInt(), 0);
    EXPECT_EQ(files.ReadUInt32(), 5u);
    EXPECT_EQ(files.ReadUInt32(), 8u);
    EXPECT_EQ(files.ReadUInt32(), 0u);
    // Eight bytes of head plus three numbers of four bytes.
    EXPECT_EQ(files.GetLength(), 20);
}

TEST_F(CloudProtocol, ListInfosComeDefaultFirstThenByOrderWeightAndFillTheManager)
{
    CProtocolStream s;
    s.WriteUShort(144);
    s.WriteInt(42);
    s.WriteUInt(11);
    s.WriteUInt(3);
    s.WriteUInt(0);
    s.WriteUInt(3);
    // The records are deliberately out of order. List 1 has the largest weight, 9, and must still
    // come first as the default list; the others follow by weight, 5 (weight 2) before 7 (weight
    // 3).
    writeListRecord(s, 7, 3, "seven");
    writeListRecord(s, 1, 9, "默认收藏");
    writeListRecord(s, 5, 2, "it's five");
    const auto data = CloudListSync::tokenCloudListInfos(reply(s));
    ASSERT_TRUE(data);
    QList<quint32> ids;
    for (const auto& list : data->listInfos)
        ids.append(list.listID);
    EXPECT_EQ(ids, (QList<quint32>{1, 5, 7}));
    EXPECT_EQ(manager()->listCount(), 3);
    EXPECT_EQ(manager()->lmVersion(), 11u);
    EXPECT_EQ(manager()->userID(), 42);
    // The apostrophe checks that a name with a quote character can be stored and found again.
    EXPECT_EQ(manager()->collectListInfoForListName("it's five")->listID, 5u);

    // A failure status empties the table; an empty reply leaves it alone.
    CProtocolStream failure;
    // The body is just the two status bytes, so the parser must judge the status before it asks
    // for any further field. The caller gets an object carrying the error code, not an empty
    // result.
    failure.WriteUShort(145);
    const auto failed = CloudListSync::tokenCloudListInfos(reply(failure));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->errorCode, 145);
    EXPECT_TRUE(failed->listInfos.isEmpty());
    EXPECT_EQ(manager()->listCount(), 0);
    // The failure has just emptied the table, so one list is put back; otherwise "left alone" and
    // "emptied" would look the same.
    manager()->addListInfo({0, 3, 0, 0, 0, "x"});
    EXPECT_FALSE(CloudListSync::tokenCloudListInfos({}));
    EXPECT_EQ(manager()->listCount(), 1);
}

TEST_F(CloudProtocol, FileRecordsFollowTheLengthRuleAndTheirMusicVideoBlock)
{
    // A music video block of 19 bytes: kind 1, a 16-byte hash, then track 4 and type 6.
    const QByteArray mv = bytes({1}) + QByteArray(16, '\x09') + bytes({4, 6});
    // The weights fall from 50 to 10 as the ids rise, so sorting by weight reverses the records:
    // index 4 holds file 1 and index 0 holds file 5.
    const auto info = CloudListSync::tokenOneCloudListInfos(filesReply(5, [&](CProtocolStream& s) {
        writeFileRecord(s, 1, 1000, 50);
        s.WriteUShort(0); // no extra
        writeFileRecord(s, 2, 1001, 40);
        s.WriteUShort(1);
        s.WriteUShort(0); // extra, empty block
        writeFileRecord(s, 3, 245000, 30);
        s.WriteUShort(1);
        s.WriteUShort(19);
        s.WriteMem(mv);
        writeFileRecord(s, 4, 10, 20);
        s.WriteUShort(1);
        s.WriteUShort(19);
        s.WriteMem(bytes({2}) + mv.mid(1)); // another kind: skipped
        writeFileRecord(s, 5, 10, 10);
        s.WriteUShort(1);
        // The block announces 7 bytes and has 7, so the reply as a whole is sound and file 5 is
        // kept. Only its video data is incomplete and gets dropped.
        s.WriteUShort(7);
        s.WriteMem(mv.left(7)); // a record cut by its block
    }));
    ASSERT_TRUE(info);
    ASSERT_EQ(info->fileInfos.size(), 5);
    // By order weight: 5, 4, 3, 2, 1.
    EXPECT_EQ(info->fileInfos[4].fileTimeLen, 1000u);
    // A length up to 1000 is taken as it stands, and a larger one is divided by 1000 without
    // rounding: 1000 stays 1000, 1001 becomes 1 and 245000 becomes 245.
    EXPECT_EQ(info->fileInfos[3].fileTimeLen, 1u);
    EXPECT_EQ(info->fileInfos[2].fileTimeLen, 245u);
    EXPECT_EQ(info->fileInfos[2].bHasMV, 1);
    EXPECT_EQ(info->fileInfos[2].mvHash, QByteArray(16, '\x09'));
    EXPECT_EQ(info->fileInfos[2].mvTrack, 4);
    EXPECT_EQ(info->fileInfos[2].mvType, 6);
    EXPECT_EQ(info->fileInfos[1].bHasMV, 0);
    EXPECT_EQ(info->fileInfos[0].bHasMV, 0);
    EXPECT_EQ(info->fileInfos[0].fileName, "f5.mp3");
}

// Every cut of a good reply, and counts that promise more than the body holds, give no record
// (or only a failure status) and never read past the bytes received.
TEST_F(CloudProtocol, ShortOrLyingRepliesGiveNoRecord)
{
    const QByteArray files = filesReply(2, [](CProtocolStream& s) {
        for (quint32 id : {1u, 2u}) {
            writeFileRecord(s, id, 10, id);
            s.WriteUShort(1);
            s.WriteUShort(19);
            s.WriteMem(QByteArray(19, '\x01'));
        }
    });
    const QByteArray body = CloudListSync::CloudProtocolUnPack(files);
    // Leaves out the full size, which has to parse and is checked at the end. Cuts inside the last
    // video block count too: there the announced 19 bytes are not all in the body, so the whole
    // reply is refused.
    for (int cut = 1; cut < body.size(); ++cut) {
        // Packing each cut anew gives it a matching CRC, so the parser sees the true first bytes
        // and not a wrongly unscrambled body.
        const QByteArray shortReply = CloudListSync::CloudProtocolPack(body.left(cut));
        const auto info = CloudListSync::tokenOneCloudListInfos(shortReply);
        EXPECT_FALSE(info) << cut;
    }
    CProtocolStream lists;
    for (quint32 v : {144u, 42u})
        lists.WriteUShort(quint16(v));
    // The user's 32 bits are written as two halves here, 42 and then 0.
    lists.WriteUShort(0);
    for (quint32 v : {1u, 2u, 0u, 2u})
        lists.WriteUInt(v);
    writeListRecord(lists, 1, 1, "one");
    writeListRecord(lists, 2, 2, "two");
    for (int cut = 1; cut < lists.GetLength(); ++cut)
        EXPECT_FALSE(CloudListSync::tokenCloudListInfos(reply(CProtocolStream(lists.GetData().left(cut), 0)))) << cut;
    // The uncut replies must parse. Without this, an error in the builders could make every
    // refusal above pass for the wrong reason.
    EXPECT_TRUE(CloudListSync::tokenCloudListInfos(reply(lists)));
    EXPECT_TRUE(CloudListSync::tokenOneCloudListInfos(files));

    CProtocolStream lying;
    lying.WriteUShort(144);
    lying.WriteInt(1);
    lying.WriteUInt(1);
    // The count has to be checked against the bytes that are left, not used to reserve room or to
    // loop.
    lying.WriteUInt(0xFFFFFFFF); // version entries that never come
    EXPECT_FALSE(CloudListSync::tokenLMVersionInfo(reply(lying)));
    // Three bytes are less than the envelope's header, so nothing is left to parse.
    EXPECT_FALSE(CloudListSync::tokenLMVersionInfo(bytes({1, 0, 5})));
    EXPECT_FALSE(CloudListSync::tokenLMVersionInfo({}));
}

TEST_F(CloudProtocol, EditBuildersFindListsByNameAndRefuseWhatTheyCannotName)
{
    // Each row has the list id second, its own version third and its weight fourth. The last two
    // arguments are the user 42 and the table version 7, which the requests below carry.
    manager()->replaceAll({{0, 1, 4, 0, 0, "默认收藏"}, {0, 5, 6, 2, 0, "A"}, {0, 9, 1, 3, 0, "B"}}, 42, 7);
    // An empty envelope is the builder's way to refuse; here the name is already in the table.
    EXPECT_TRUE(manager()->collectListAdd("A").isEmpty());
    CProtocolStream add = requestBody(manager()->collectListAdd("C"));
    EXPECT_EQ(add.ReadUShort(), 100);
    add.ReadUShort();
    EXPECT_EQ(add.ReadInt(), 42);
    EXPECT_EQ(add.ReadUInt32(), 7u);
    EXPECT_EQ(add.ReadUInt32(), 1u);
    EXPECT_EQ(add.ReadUChar(), 1);
    // A new list goes out with id 0.
    EXPECT_EQ(add.ReadUInt32(), 0u);
    EXPECT_EQ(add.ReadUInt32(), 4u); // three lists held, plus one
    EXPECT_EQ(add.ReadWordUnicodeString(), "C");

    EXPECT_TRUE(manager()->collectListModify("Z", "Y", 1).isEmpty());
    CProtocolStream rename = requestBody(manager()->collectListModify("A", "AA", 12));
    // Skips the head (8), the table version (4), the entry count (4) and the operation (1),
    // landing on the list id that was looked up from the name "A".
    rename.SetPos(8 + 4 + 4 + 1);
    EXPECT_EQ(rename.ReadUInt32(), 5u);
    EXPECT_EQ(rename.ReadUInt32(), 12u);
    EXPECT_EQ(rename.ReadWordUnicodeString(), "AA");
    EXPECT_TRUE(manager()->collectListDelete("nope").isEmpty());

    auto song = std::make_shared<SongInfo>();
    song->setStrFileHash("00112233445566778899aabbccddeeff");
    song->setDuration(1.5);
    song->setFileSize(777);
    song->setBitrate(320);
    song->setFileName("x.mp3");
    CProtocolStream songs = requestBody(manager()->collectListItemAdd("B", song));
    EXPECT_EQ(songs.ReadUShort(), 200);
    songs.ReadUShort();
    songs.ReadInt();
    // List B's id 9 and its own version 1 come from the table. An edit of songs carries the
    // version of the list, not that of the table.
    EXPECT_EQ(songs.ReadUInt32(), 9u);
    EXPECT_EQ(songs.ReadUInt32(), 1u);
    EXPECT_EQ(songs.ReadUInt32(), 1u);
    EXPECT_EQ(songs.ReadUChar(), 1);
    EXPECT_EQ(songs.ReadUInt32(), 0u);
    EXPECT_EQ(songs.ReadMem(16).toHex(), "00112233445566778899aabbccddeeff");
    // 1.5 seconds times 1000.
    EXPECT_EQ(songs.ReadUInt32(), 1500u);
    EXPECT_EQ(songs.ReadUInt32(), 777u);
    EXPECT_EQ(songs.ReadUInt32(), 0u);
    EXPECT_EQ(songs.ReadUShort(), 320);
    EXPECT_EQ(songs.ReadWordUnicodeString(), "x.mp3.mp3");
    EXPECT_EQ(songs.ReadUShort(), 0);
    EXPECT_EQ(songs.GetPos(), quint32(songs.GetLength()));
    // 0.0004 seconds are 0.4 milliseconds, which end as 0, so a tiny length does not stop the
    // request from being built.
    song->setDuration(0.0004);
    CProtocolStream tiny = requestBody(manager()->collectListItemAdd("B", song));
    // Head 8, then list id, version and count 12, operation 1, file id 4 and hash 16: the length
    // field starts at byte 41.
    tiny.SetPos(8 + 12 + 1 + 4 + 16);
    EXPECT_EQ(tiny.ReadUInt32(), 0u);

    EXPECT_TRUE(manager()->collectListItemAdd("B", nullptr).isEmpty());
    // No list of songs at all is refused, whereas an empty list gives a valid request with a count
    // of zero, 20 bytes long.
    EXPECT_TRUE(manager()->collectListBatchItemAdd("B", std::nullopt).isEmpty());
    EXPECT_EQ(requestBody(manager()->collectListBatchItemAdd("B", QList<std::shared_ptr<SongInfo>>{})).GetLength(),
              8 + 12);
    EXPECT_TRUE(manager()->collectListBatchItemDelete("B", {}).isEmpty());
    CProtocolStream all = requestBody(manager()->collectListItemDeleteAll("B"));
    // Steps over the head, the list id and the version. The count with all bits set means every
    // file of the list, and no ids follow it.
    all.SetPos(8 + 8);
    EXPECT_EQ(all.ReadUInt32(), 0xFFFFFFFFu);
    EXPECT_EQ(all.GetPos(), quint32(all.GetLength()));
}

TEST_F(CloudProtocol, EditRepliesCheckVersionsAndBringTheTableUpToDate)
{
    manager()->replaceAll({{0, 5, 6, 2, 0, "A"}}, 42, 7);
    // Here base is the table version the edit started from and after is the version it led to.
    // Operation 1 adds the list, 2 deletes it and 3 renames it.
    const auto listReply = [](quint32 base, quint32 after, quint8 op, quint32 id, const QString& name) {
        CProtocolStream s;
        s.WriteUShort(144);
        s.WriteInt(42);
        s.WriteUInt(base);
        s.WriteUInt(after);
        s.WriteUInt(0);
        s.WriteUInt(1);
        s.WriteChar(op);
        writeListRecord(s, id, 1, name);
        return reply(s);
    };
    // Base 8 is ahead of the known 7, so edits from elsewhere were missed. The version must stay
    // at 7, otherwise the sync that is now needed would have no gap to close.
    auto behind = manager()->tokenCollectListResponse(listReply(8, 9, 1, 11, "N"));
    ASSERT_TRUE(behind);
    EXPECT_EQ(behind->isNeedSync, 1);
    EXPECT_EQ(manager()->lmVersion(), 7u);
    EXPECT_EQ(manager()->collectListInfoForListName("N")->listID, 11u); // applied to the table
    // Base 6 is not ahead of 7, so the version moves on to 9 and no sync is asked for.
    auto renamed = manager()->tokenCollectListResponse(listReply(6, 9, 3, 5, "A2"));
    EXPECT_EQ(renamed->isNeedSync, 0);
    EXPECT_EQ(manager()->lmVersion(), 9u);
    EXPECT_TRUE(manager()->collectListInfoForListName("A2"));
    EXPECT_FALSE(manager()->collectListInfoForListName("A"));
    manager()->tokenCollectListResponse(listReply(9, 10, 2, 11, "N"));
    EXPECT_FALSE(manager()->collectListInfoForListName("N"));

    // Add reply: two records, the first without a block, the FM version of list 5 renewed.
    CProtocolStream add;
    add.WriteUShort(144);
    add.WriteInt(42);
    add.WriteUInt(5);
    // Base 6 equals the version list 5 was given at the start, so the reply is in step and the
    // list's version becomes 8.
    add.WriteUInt(6);
    add.WriteUInt(8);
    add.WriteUInt(2);
    add.WriteUInt(2);
    for (quint32 id : {3u, 4u}) {
        add.WriteChar(1);
        writeFileRecord(add, id, 2000, 0);
        add.WriteUShort(0);
    }
    const auto added = manager()->tokenCollectListItemModifyResponse(reply(add));
    ASSERT_TRUE(added);
    ASSERT_EQ(added->collectListItems.size(), 2);
    EXPECT_EQ(added->collectListItems[1].fileID, 4u);
    EXPECT_EQ(added->collectListItems[1].fileTimeLen, 2u);
    EXPECT_EQ(manager()->collectListInfoForListName("A2")->listFMVersion, 8u);

    // Delete reply for all files: no ids follow.
    CProtocolStream removed;
    removed.WriteUShort(144);
    removed.WriteInt(42);
    removed.WriteUInt(5);
    removed.WriteUInt(9); // the client knows 8: behind
    removed.WriteUInt(10);
    removed.WriteUInt(0);
    removed.WriteUInt(0xFFFFFFFF);
    const auto deleted = manager()->tokenCollectListItemDeleteResponse(reply(removed));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->isNeedSync, 1);
    EXPECT_TRUE(deleted->collectListItems.isEmpty());
    // A reply that is ahead leaves the version at 8, not 10, by the same rule as for the table.
    EXPECT_EQ(manager()->collectListInfoForListName("A2")->listFMVersion, 8u);
}

// A reply may promise, and hold, more records than the reader takes: such a reply is refused
// whole before anything is made for its records, by both clients.
TEST_F(CloudProtocol, RepliesOfMoreRecordsThanTakenAreRefusedWhole)
{
    // Every promised entry is really there, eight bytes each, so a refusal can only come from the
    // number of records and not from missing bytes.
    const auto versionReply = [](quint32 n) {
        CProtocolStream s;
        s.WriteUShort(144);
        s.WriteInt(1);
        s.WriteUInt(1);
        s.WriteUInt(n);
        for (quint32 i = 0; i < n; ++i) {
            s.WriteUInt(i);
            s.WriteUInt(1);
        }
        return reply(s);
    };
    const auto listsBody = [](quint32 n) {
        CProtocolStream s;
        s.WriteUShort(144);
        for (quint32 v : {42u, 1u, n, 0u, n})
            s.WriteUInt(v);
        // The ids start at 2, so no record takes the id 1 that the default list has in the tests
        // above.
        for (quint32 i = 0; i < n; ++i)
            writeListRecord(s, i + 2, i, QStringLiteral("L%1").arg(i));
        return s.GetData();
    };
    const auto filesBody = [](quint32 n) {
        // Returned without the envelope, because one client gets it packed again and the other
        // reads the bare body.
        return CloudListSync::CloudProtocolUnPack(filesReply(n, [n](CProtocolStream& s) {
            for (quint32 id = 1; id <= n; ++id) {
                writeFileRecord(s, id, 10, id);
                s.WriteUShort(0);
            }
        }));
    };
    // The second client reads after the status.
    const auto afterStatus = [](const QByteArray& body) { return CProtocolStream(body.mid(2), 0); };
    // Turns the second client's way of refusing, an exception, into a bool. It has to carry 145,
    // the same number as the failure status; an exception of another type passes through and fails
    // the test.
    const auto secondClientReads = [](const std::function<void()>& read) {
        try {
            read();
            return true;
        } catch (const HttpException& e) {
            EXPECT_EQ(e.errorCode(), 145u);
            return false;
        }
    };
    // The first round is exactly at the limit and must pass; the second has one record more and
    // must be refused.
    for (const quint32 more : {0u, 1u}) {
        SCOPED_TRACE(more);
        const quint32 lists = CloudRecordReader::kMaxLists + more;
        const quint32 files = CloudRecordReader::kMaxFiles + more;
        EXPECT_EQ(bool(CloudListSync::tokenLMVersionInfo(versionReply(lists))), more == 0);
        const auto data = CloudListSync::tokenCloudListInfos(reply(CProtocolStream(listsBody(lists), 0)));
        EXPECT_EQ(data ? quint32(data->listInfos.size()) : 0u, more == 0 ? lists : 0u);
        // The first round has just filled the table, so 0 in the second shows that a refused list
        // reply empties it, unlike an empty reply.
        EXPECT_EQ(manager()->listCount(), more == 0 ? int(lists) : 0);
        const auto info = CloudListSync::tokenOneCloudListInfos(CloudListSync::CloudProtocolPack(filesBody(files)));
        EXPECT_EQ(info ? quint32(info->fileInfos.size()) : 0u, more == 0 ? files : 0u);

        CProtocolStream listsStream = afterStatus(listsBody(lists));
        EXPECT_EQ(secondClientReads([&] { CloudFavoriteHttpDao::readLists(listsStream); }), more == 0);
        CProtocolStream filesStream = afterStatus(filesBody(files));
        EXPECT_EQ(secondClientReads([&] { CloudFavoriteHttpDao::readFiles(filesStream); }), more == 0);
    }
}
