/*
 * Exercises CloudFavoriteDBDao, the local store of cloud lists and songs, on a real SQLite
 * database in a temporary home. The fixture opens the database, lets the version control prepare
 * its tables and only then builds the store; list() and file() make the entities the tests add,
 * and the row id written into a list on insert ties its songs to it. The tests cover duplicate
 * refusal, soft deletion of what the service holds, counting, lookup and batches written as a
 * whole. Failures are compared as error codes, with 0 for no throw.
 */
#include "cloud/CloudFavoriteDBDao.h"
#include "cloud/DBException.h"
#include "library/DBVersionControl.h"
#include "library/DataPersistenceFactory.h"
#include "library/SqliteDataPersistence.h"
#include "settings/BaseException.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// A fresh database as at a first start, and the store over it.
class CloudStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the tables can be changed only once the database is open, and the
        // store works on the result. store is an optional so that it can wait for this; a plain
        // member would be built before SetUp runs.
        db()->initDataPersistence();
        DBVersionControl::makeChangeOnDBTable();
        store.emplace();
    }
    // The shared persistence is reset while home still exists, since the fixture's members are
    // destroyed only after TearDown.
    void TearDown() override { DataPersistenceFactory::reset(); }

    static std::shared_ptr<SqliteDataPersistence> db() { return DataPersistenceFactory::dataPersistence(); }

    // The default id marks a list the service has not numbered. Passing a number makes one the
    // service holds, which changes what deleting it does.
    CloudListEntity list(const QString& name, quint32 listID = CloudListEntity::kNoServiceID)
    {
        CloudListEntity l;
        l.listName = name;
        l.userID = "42";
        l.listID = listID;
        return l;
    }
    CloudFileEntity file(const CloudListEntity& owner, quint32 fileID, char hashByte, bool synced = true)
    {
        CloudFileEntity f;
        // The store fills in owner.id on insert, so the owner must have been added before its
        // files are made.
        f.listRowId = owner.id;
        f.listID = owner.listID;
        f.fileID = fileID;
        // A hashByte of 0 leaves the hash null, as for a song known only by its place. Any other
        // value gives 16 equal bytes, so two files with the same byte count as the same song.
        if (hashByte)
            f.fileHash = QByteArray(16, hashByte);
        f.fileName = QStringLiteral("song %1").arg(fileID);
        f.fileSize = 100;
        f.userID = "42";
        f.needSynchronization = synced;
        return f;
    }
    static quint32 codeOf(const std::function<void()>& fn)
    {
        try {
            fn();
        } catch (const BaseException& e) {
            return e.errorCode();
        }
        return 0;
    }
    static QStringList names(const QList<CloudListEntity>& lists)
    {
        QStringList out;
        for (const auto& l : lists)
            out.append(l.listName);
        // Sorted so that comparisons do not depend on the order of the rows.
        out.sort();
        return out;
    }

    // Declared before store so that it is destroyed after it.
    TempHome home;
    std::optional<CloudFavoriteDBDao> store;
};

} // namespace

TEST(CloudExceptions, CarryTheirCodeNameAndMessage)
{
    EXPECT_EQ(BaseException(QStringLiteral("base error"), "m", {}).errorCode(), 999u);
    const DBException e = DBException::excepitonDBOperateError();
    EXPECT_EQ(e.name(), QStringLiteral("DB error"));
    EXPECT_EQ(e.reason(), QStringLiteral("操作数据库错误"));
    EXPECT_EQ(e.errorCode(), 1903u);
    // The factory takes a code and a message but no name, and fills in the generic name itself.
    EXPECT_EQ(BaseException::exceptionWithErrorCode(7, "x").name(), QStringLiteral("base error"));
}

TEST(CloudRecords, TextFormsAndFileNames)
{
    const QString text = CloudListEntity().description();
    EXPECT_TRUE(text.startsWith("id=0  listID=2147483647  "));
    EXPECT_TRUE(text.contains("listName=(null)  "));
    EXPECT_TRUE(text.endsWith("isOffLine=0  "));
    // Counting the equals signs guards the number of fields: one added or dropped fails here, even
    // where the checks above do not look.
    EXPECT_EQ(text.count("="), 11);
    CloudFileEntity f;
    f.fileHash = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    EXPECT_TRUE(f.description().contains("fileHash=<00112233 44556677 8899aabb ccddeeff>  "));
    // Only the last extension is cut, whatever its case, and only a known one: x.mp3.mp3 keeps its
    // inner .mp3, c.Ape loses .Ape and b.wav stays whole.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Song.MP3", "Song"}, {"a.flac", "a"}, {"x.mp3.mp3", "x.mp3"}, {"b.wav", "b.wav"}, {"c.Ape", "c"}};
    for (const auto& c : cases)
        EXPECT_EQ(CloudFileEntity::dealFileName(c.in), QString(c.out)) << c.in;
    EXPECT_TRUE(CloudFileEntity::dealFileName(QString()).isNull());
}

TEST_F(CloudStore, TablesAreMadeOnceWithTheirIndex)
{
    EXPECT_TRUE(BaseDBDao::isExistTableWithName("CloudLists"));
    EXPECT_TRUE(BaseDBDao::isExistTableWithName("CloudFiles"));
    auto index = db()->executeQuery("SELECT name FROM sqlite_master WHERE type='index' AND name='CloudFilesIndex'");
    EXPECT_EQ(index->rowCount(), 1);
    CloudListEntity kept = list("keep");
    store->addListEntityThrowDBException(kept);
    // With one table dropped, building a second store must create just what is missing: CloudFiles
    // is back, and CloudLists still has the row added before.
    ASSERT_TRUE(db()->executeUpdate("DROP TABLE CloudFiles"));
    CloudFavoriteDBDao again;
    EXPECT_TRUE(BaseDBDao::isExistTableWithName("CloudFiles"));
    EXPECT_EQ(names(again.queryListEntitysThrowDBException("42")), QStringList{"keep"});
}

// Names from the cloud stay data: quotes and SQL in a name are stored and found unchanged.
TEST_F(CloudStore, ListsKeepTheirNamesAndRefuseDuplicates)
{
    // 4294967295 is the largest quint32; passed through a signed 32-bit value it would come back
    // negative or clipped.
    CloudListEntity quoted = list("it's'); DROP TABLE CloudLists; --", 4294967295u);
    store->addListEntityThrowDBException(quoted);
    EXPECT_GT(quoted.id, 0u);
    const auto back = store->getListEntityWithUserIDAndListName("42", quoted.listName);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->listID, 4294967295u);
    EXPECT_EQ(back->listFileCount, 0u);
    EXPECT_EQ(store->queryListEntitysInListNames("42", {quoted.listName}).size(), 1);
    // No names means no rows, not every row.
    EXPECT_TRUE(store->queryListEntitysInListNames("42", {}).isEmpty());

    CloudListEntity twin = list(quoted.listName);
    EXPECT_EQ(codeOf([&] { store->addListEntityThrowDBException(twin); }), DBException::kDuplicate);
    // The duplicate check has to leave out the row being updated, or saving a list under its
    // unchanged name would be refused.
    EXPECT_EQ(codeOf([&] { store->updateListEntityThrowDBException(quoted); }), 0u); // its own name
    // Deleting one the service holds only marks it; one it never had goes at once.
    CloudListEntity local = list("local");
    store->addListEntityThrowDBException(local);
    store->delListEntityThrowDBException(quoted);
    store->delListEntityThrowDBException(local);
    EXPECT_TRUE(store->queryListEntitysThrowDBException("42").isEmpty());
    // quoted has a service id, so its marked row is still found here; local had none and its row
    // is gone.
    EXPECT_EQ(names(store->queryAllListEntitys("42")), QStringList{quoted.listName});
    EXPECT_EQ(store->queryListEntitysNotInListNames("42", {}).size(), 0);
    // A name only a deleted list has is free again.
    CloudListEntity reborn = list(quoted.listName);
    reborn.opType = 1; // made here, not yet at the service
    EXPECT_EQ(codeOf([&] { store->addListEntityThrowDBException(reborn); }), 0u);
    // Two rows now carry this name, the marked one and reborn; the single entry shows that the
    // query does not return both.
    EXPECT_EQ(names(store->queryHasUploadListsWithUserID("42", {})), QStringList{quoted.listName});
}

TEST_F(CloudStore, SongsAreCountedDeletedSoftlyAndMatchedByHashOrPlace)
{
    CloudListEntity owner = list("L", 7);
    store->addListEntityThrowDBException(owner);
    CloudFileEntity a = file(owner, 10, 1);
    CloudFileEntity b = file(owner, 11, 2);
    // This one has neither a service id nor a hash, so songUrl is what identifies it within the
    // list.
    CloudFileEntity local = file(owner, CloudFileEntity::kNoServiceID, 0, false);
    local.songUrl = "/music/it's.mp3";
    local.fileName = QString();
    store->addFileEntityThrowDBException(a);
    store->addFileEntityThrowDBException(b);
    store->addFileEntityThrowDBException(local);
    // The new entity has its own fileID, 12, but the hash byte of a, so it is the hash within the
    // list that makes it a duplicate.
    EXPECT_EQ(codeOf([&] {
                  CloudFileEntity again = file(owner, 12, 1);
                  store->addFileEntityThrowDBException(again);
              }),
              DBException::kDuplicate);
    // The list counts all three rows, while the used totals leave out local: two songs of 100 each
    // give 200.
    EXPECT_EQ(store->getListEntity(owner.id)->listFileCount, 3u);
    EXPECT_EQ(store->getUsedTotalCountWithUserID("42"), 2u);
    EXPECT_EQ(store->getUsedTotalSizeWithUserID("42"), 200);

    // With no hash given, the lookup goes by songUrl, whose apostrophe must be treated as data.
    const auto found = store->getFileEntityWithListRowId(owner.id, QString(), local.songUrl);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->fileHash.isNull());
    EXPECT_EQ(found->fileName, QString(""));
    // A blank hash with no path must find nothing; otherwise a or b, whose songUrl was never set,
    // could pass for a match.
    EXPECT_FALSE(store->getFileEntityWithListRowId(owner.id, " ", QString()));

    store->deleteFileEntityThrowDBException(a); // held by the service: marked
    // The marked row leaves both counts: the used count falls from 2 to 1 and the list's from 3 to
    // 2.
    EXPECT_EQ(store->getUsedTotalCountWithUserID("42"), 1u);
    EXPECT_EQ(store->getListEntity(owner.id)->listFileCount, 2u);
    CloudFileEntity back = file(owner, 13, 1); // the same hash again: allowed after the soft delete
    EXPECT_EQ(codeOf([&] { store->addFileEntityThrowDBException(back); }), 0u);

    QList<quint32> order;
    for (const auto& f : store->queryNotDelFileEntitysThrowDBException(owner.id))
        order.append(f.fileID);
    // This is not the order of insertion, which was 11, local, 13: the higher service id comes
    // first and the row without one last. The marked file 10 is left out.
    EXPECT_EQ(order, (QList<quint32>{13, 11, CloudFileEntity::kNoServiceID}));

    // The service now holds only file 13: the others it had go, the device-only row stays.
    store->deleteHasUploadFilesThrowDBExceptionWithListRowID(owner.id, {13});
    // Of four rows, the marked 10 and the live 11 are gone; 13 and local remain.
    EXPECT_EQ(store->queryAllFileEntitysThrowDBException(owner.id).size(), 2);
    // Device-only rows whose library song is gone are removed.
    EXPECT_TRUE(store->deleteMsuicNotInAllMusic());
    // No library song was ever added, so the first call removes local and reports true; the second
    // finds nothing left to remove and reports false.
    EXPECT_FALSE(store->deleteMsuicNotInAllMusic());
    EXPECT_EQ(store->queryAllFileEntitysThrowDBException(owner.id).size(), 1);
    EXPECT_EQ(store->getMinListFMVersionWithListRowID(owner.id), 1u);
    // An empty set of updates must be accepted; a throw here would fail the test.
    store->updateFileListsThrowDBException({}, 3);
}

TEST_F(CloudStore, ABatchIsWrittenWholeOrNotAtAll)
{
    CloudListEntity owner = list("L", 7);
    store->addListEntityThrowDBException(owner);
    // An empty batch is refused with an error and not taken as a success, so callers have to test
    // for emptiness first.
    EXPECT_EQ(codeOf([&] { store->addFileEntitysNoVerifyThrowDBException({}); }), DBException::kOperateError);
    QList<CloudFileEntity> batch;
    // i serves as both file id and hash byte, which keeps the 50 hashes distinct. It starts at 1
    // because file() takes 0 to mean no hash.
    for (int i = 1; i <= 50; ++i)
        batch.append(file(owner, quint32(i), char(i)));
    store->addFileEntitysNoVerifyThrowDBException(batch);
    EXPECT_EQ(store->getListEntity(owner.id)->listFileCount, 50u);
    // A batch that meets a broken table leaves nothing behind.
    ASSERT_TRUE(db()->executeUpdate("CREATE TRIGGER refuse BEFORE INSERT ON CloudFiles WHEN NEW.fileID = 99 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // File 98 stands first and passes the trigger, which aborts only 99. The count staying at 50
    // therefore shows that 98 was rolled back along with it.
    QList<CloudFileEntity> broken{file(owner, 98, 98), file(owner, 99, 99)};
    EXPECT_EQ(codeOf([&] { store->addFileEntitysNoVerifyThrowDBException(broken); }), DBException::kOperateError);
    EXPECT_EQ(store->getListEntity(owner.id)->listFileCount, 50u);
}
