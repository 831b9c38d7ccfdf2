#include "platform/FileSecretStore.h"
#include "platform/KeptFile.h"
#include "platform/PropertyList.h"
#include "support/FileSizeLimit.h"
#include "support/OpenWatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::KeptFile;
using platform::PropertyList;

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QVariantMap entriesOfSize(qsizetype bytes)
{
    return {{QStringLiteral("userPlayList"), QString(bytes, QLatin1Char('x'))}};
}

} // namespace

// A full disk cuts the write short, or lets it sit in Qt's buffer until the flush fails: either
// way the file that was there stays as it was, and the writer says it failed.
TEST(KeptFile, AWriteCutByAFullDiskLeavesTheOldFileWhole)
{
    using Writer = std::function<bool(const QString& path, qsizetype bytes, const QString& scratch)>;
    const struct {
        const char* name;
        Writer write;
    } writers[] = {
        {"KeptFile::write",
         [](const QString& path, qsizetype bytes, const QString&) { return KeptFile::write(path, QByteArray(bytes, 'n')); }},
        {"KeptFile::copy",
         [](const QString& path, qsizetype, const QString& scratch) { return KeptFile::copy(scratch, path); }},
        {"PropertyList::write",
         [](const QString& path, qsizetype bytes, const QString&) {
             return PropertyList::write(path, entriesOfSize(bytes));
         }},
        {"FileSecretStore::store",
         [](const QString& path, qsizetype bytes, const QString&) {
             return platform::FileSecretStore(path).store("service", "account", QString(bytes, QLatin1Char('s')));
         }},
    };
    // Below Qt's write buffer (held until the flush) and above it (written through at once).
    for (const qsizetype bytes : {qsizetype(6000), qsizetype(100000)}) {
        for (const auto& writer : writers) {
            SCOPED_TRACE(std::string(writer.name) + ", " + std::to_string(bytes) + " bytes");
            QTemporaryDir dir;
            const QString path = dir.filePath("kept.plist");
            const QString scratch = dir.filePath("scratch");
            ASSERT_TRUE(PropertyList::write(path, QVariantMap{{"old", 1}}));
            const QByteArray before = contentsOf(path);
            put(scratch, QByteArray(bytes, 'n')); // what a copy copies, made before the disk fills
            bool written = true;
            {
                FileSizeLimit fullDisk(4096);
                written = writer.write(path, bytes, scratch);
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(contentsOf(path), before);
            EXPECT_TRUE(PropertyList::read(path).isValid());
            QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            left.removeAll("scratch");
            EXPECT_EQ(left, QStringList{"kept.plist"}) << "no temporary file stays behind";
        }
    }
}

TEST(KeptFile, WholeFilesAreWrittenAndCopiedAndSecretsStayTheOwners)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("song.mp3");
    // More than one piece of the copy.
    QByteArray song(2 * 1024 * 1024 + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < song.size(); ++i)
        song[i] = char(i * 7);
    ASSERT_TRUE(KeptFile::write(dir.filePath("temp"), song));
    ASSERT_TRUE(KeptFile::copy(dir.filePath("temp"), path));
    EXPECT_EQ(contentsOf(path), song);
    ASSERT_TRUE(KeptFile::write(path, "short"));
    EXPECT_EQ(contentsOf(path), "short");

    QString error;
    EXPECT_FALSE(KeptFile::copy(dir.filePath("missing"), path, &error));
    EXPECT_TRUE(error.contains("missing")) << error.toStdString();
    EXPECT_EQ(contentsOf(path), "short");

    const QString secrets = dir.filePath("secrets.plist");
    ASSERT_TRUE(platform::FileSecretStore(secrets).store("service", "account", "secret"));
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(secrets) & others) << "readable by the owner alone";
    EXPECT_EQ(platform::FileSecretStore(secrets).lookup("service", "account"), "secret");
}

// Owner-only files are never readable by others, not even for a moment: each is made in a file
// created with the owner-only mode, whose mode nothing changes afterwards (a change of mode after
// the creation shows as an attribute event of the folder).
TEST(KeptFile, OwnerOnlyFilesAreCreatedTheOwnersNotNarrowedLater)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source");
    put(source, "<plist>copied</plist>");
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE | IN_ATTRIB), 0);

    ASSERT_TRUE(KeptFile::copy(source, dir.filePath("copied.plist"), nullptr, KeptFile::Access::OwnerOnly));
    ASSERT_TRUE(
        KeptFile::write(dir.filePath("written.plist"), "<plist>written</plist>", nullptr, KeptFile::Access::OwnerOnly));

    QStringList created, changed;
    alignas(inotify_event) char events[8192];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            (event->mask & IN_ATTRIB ? changed : created) << QString::fromLocal8Bit(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(created.size(), 2) << "one new file for each";
    EXPECT_TRUE(changed.isEmpty()) << changed.join(' ').toStdString();
    for (const char* name : {"copied.plist", "written.plist"})
        EXPECT_EQ(QFile::permissions(dir.filePath(name)) & 0x0077, 0) << name;
    EXPECT_EQ(contentsOf(dir.filePath("copied.plist")), "<plist>copied</plist>");
}

// Of the copies set aside for a file, the latest alone is kept: by its time, then by its number
// within one millisecond. The file itself and copies set aside for other files stay.
TEST(KeptFile, OnlyTheLatestCopySetAsideIsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.xml");
    const QStringList stay = {"config.xml", "config.xml.refused-20261215-101010-100-10",
                              "other.xml.refused-20300101-000000-000"};
    const QStringList go = {"config.xml.refused-20251231-235959-999", "config.xml.refused-20261215-101010-100",
                            "config.xml.refused-20261215-101010-100-2"};
    for (const QString& name : stay + go)
        put(dir.filePath(name), name.toUtf8());
    EXPECT_EQ(KeptFile::keepLatestSetAside(path), go.size());
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList expected = stay;
    expected.sort();
    EXPECT_EQ(left, expected);

    // A copy set aside now is later than any of them.
    const QString aside = KeptFile::setAside(path, QStringLiteral("refused"));
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_EQ(KeptFile::keepLatestSetAside(path), 1);
    EXPECT_EQ(contentsOf(aside), QByteArray("config.xml"));
    EXPECT_EQ(KeptFile::keepLatestSetAside(path), 0);
}

// A kept file is read only when it is a regular file, and whole only up to the bytes asked for:
// whatever else stands at its path is never opened (a FIFO's open would wake a writer waiting on
// it, and its reads wait for bytes that may never come, or never end).
TEST(KeptFile, ReadsOnlyARegularFile)
{
    QTemporaryDir dir;
    put(dir.filePath("file"), "kept bytes");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(dir.filePath("socket"));
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    using Found = KeptFile::Found;
    const struct {
        const char* name;
        qint64 maxBytes;
        Found found;
        QByteArray bytes;
    } cases[] = {
        {"file", 10, Found::File, "kept bytes"},
        {"file", 9, Found::File, QByteArray()},
        {"missing", 10, Found::Nothing, QByteArray()},
        {"fifo", 10, Found::NoFile, QByteArray()},
        {"folder", 10, Found::NoFile, QByteArray()},
        {"socket", 10, Found::NoFile, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " read up to " + std::to_string(c.maxBytes) + " bytes");
        const QString path = dir.filePath(c.name);
        OpenWatch watch(path);
        Found found = Found::File;
        const QByteArray bytes = KeptFile::readRegular(path, c.maxBytes, &found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(bytes.isNull(), c.bytes.isNull());
        if (c.found == Found::NoFile) {
            ASSERT_TRUE(watch.watching());
            EXPECT_EQ(watch.opens(), 0) << "opened";
        }
    }
    ::close(listener);
}
