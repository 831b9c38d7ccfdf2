#include "settings/ConfigProtocol.h"

#include "foundation/StatisticInfo.h"
#include "platform/AppBundle.h"
#include "platform/AppHome.h"
#include "platform/KeptFile.h"
#include "platform/PropertyList.h"
#include "settings/SettingValue.h"
#include "settings/SettingsLog.h"
#include "settings/SettingsWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <memory>

#include <sys/stat.h>

using Qt::StringLiterals::operator""_s;

namespace {

const QString kConfigFile = QStringLiteral("MubixConfigPlist.plist");
const QString kUserMessageFile = QStringLiteral("userMessageInfo.plist");
const QString kCrashFile = QStringLiteral("CrashMessage.plist");
const QString kErrorFile = QStringLiteral("ErroMessage.plist");
const QString kTableNameFile = QStringLiteral("TableName.plist");
const QString kServerConfigFile = QStringLiteral("config.xml");

// The main settings are served from memory once the file holds this many keys; below it every
// access reads the file again (a copy that has barely been filled may still be replaced).
constexpr int kLoadedKeyCount = 6;

// What the account file held when it was last read, and which file that was: its path, inode,
// size and change times. Every write replaces the file (a new inode), so any change by this
// process or another one shows as another stamp. While a write of this process waits to be put in
// place (pending), dict is what it writes, and the file is not looked at.
struct FileSnapshot {
    QByteArray stamp;
    std::optional<QVariantMap> dict;
    quint64 write = 0; // the write of this process dict is (0: read from the disk)
    bool pending = false;
};

struct Store {
    QMutex configLock; // the settings lock: main settings cache and "TableName.plist"
    QMutex filesLock;  // every read and write of the account, crash and error files
    // "config.xml": a file refused by one reader is set aside and replaced by the bundle's copy
    // while no other reader or writer is between its look and its rename.
    QMutex serverConfigLock;
    std::optional<QVariantMap> cache;
    // The kept account file: taken alone by a read, or inside filesLock by a parse or a write.
    QMutex accountLock;
    FileSnapshot account; // under accountLock
    quint64 accountWrites = 0; // under accountLock
    QMutex userIdLock;
    std::function<QString()> userIdSource;
};

// Created on first use, so it exists before any second thread can reach the store.
Store& store()
{
    static Store s;
    return s;
}

QString documentsFile(const QString& name) { return platform::AppHome::documentsPath() + QLatin1Char('/') + name; }

// The account file holds the user's name, e-mail and contact: readable by its owner only, from
// the moment it exists.
platform::KeptFile::Access accessOf(const QString& path)
{
    return path == documentsFile(kUserMessageFile) ? platform::KeptFile::Access::OwnerOnly
                                                   : platform::KeptFile::Access::Default;
}

// The files only this store reads and writes go through the settings writer, so no caller waits
// for the disk: their readers ask the writer first. The account file goes through it too, made
// and written on its thread and not synced (the remembered queue, megabytes, is stored at every
// change of it): its readers are served from memory until it is in place (updateAccountLocked).
// The others are read by path elsewhere.
bool writtenLater(const QString& name)
{
    return name == kConfigFile || name == kCrashFile || name == kErrorFile || name == kTableNameFile;
}

// The file's path; copies the bundle's file there first when none exists yet, through a
// temporary file, so that a reader on another thread never meets half a copy. A failed copy (a
// full disk) leaves no file: readers then find nothing and answer their defaults.
QString preparedPath(const QString& name)
{
    const QString path = documentsFile(name);
    if (QFile::exists(path) || SettingsWriter::isPending(path))
        return path;
    const QString resource = platform::AppBundle::resourcePath(name);
    if (resource.isEmpty() || !QFile::exists(resource))
        return path;
    QDir().mkpath(platform::AppHome::documentsPath());
    if (!writtenLater(name)) {
        platform::KeptFile::copy(resource, path, nullptr, accessOf(path));
        return path;
    }
    // Queued only if the file is still absent when the writer looks: a value stored and put in
    // place since the look above must not be replaced by the bundle's default.
    QFile copy(resource);
    if (copy.open(QIODevice::ReadOnly))
        SettingsWriter::writeIfAbsent(path, copy.readAll());
    else
        qCWarning(lcSettings) << resource << "not copied:" << copy.errorString();
    return path;
}

// What the file holds, or what was last written to it while the writer has not put it in place.
std::optional<QVariantMap> readDict(const QString& path)
{
    QVariant root;
    if (!SettingsWriter::readPending(path, [&](const QString& file) { root = platform::PropertyList::read(file); }))
        root = platform::PropertyList::readSettings(path);
    if (root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root.toMap();
}

bool writeDict(const QString& path, const QVariantMap& dict, QVariant* asRead = nullptr)
{
    QDir().mkpath(platform::AppHome::documentsPath());
    if (writtenLater(QFileInfo(path).fileName()))
        return SettingsWriter::write(path, platform::PropertyList::serialize(dict, asRead));
    return platform::PropertyList::write(path, dict, nullptr, accessOf(path), asRead);
}

void setOrRemove(QVariantMap& dict, const QString& key, const QVariant& value)
{
    if (value.isValid())
        dict.insert(key, value);
    else
        dict.remove(key);
}

bool isInteger(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
}

// Whether writing `after` would store what the file holds: an int read back from the file is a
// 64-bit integer, so integers of any width compare by value.
bool sameStoredValue(const QVariant& before, const QVariant& after)
{
    if (before.isValid() != after.isValid())
        return false;
    const bool sameKind = before.typeId() == after.typeId() || (isInteger(before) && isInteger(after));
    return sameKind && before == after;
}

bool cacheLoaded(const Store& s) { return s.cache && s.cache->size() >= kLoadedKeyCount; }

// Caller holds the settings lock.
void reloadCacheIfNeeded(Store& s)
{
    if (!cacheLoaded(s))
        s.cache = readDict(ConfigProtocol::GetConfigPath());
}

// Replaces an unreadable main file by the bundle's copy. Caller holds the settings lock.
void repairConfigFile()
{
    const QString path = documentsFile(kConfigFile);
    QFile::remove(path);
    preparedPath(kConfigFile);
}

// The cached main settings, read (or, when unreadable, repaired and read) if need be. Caller holds
// the settings lock.
QVariantMap& loadedConfig(Store& s)
{
    reloadCacheIfNeeded(s);
    if (!s.cache) {
        // The repaired file is the base of the write, so the values asked for are kept.
        repairConfigFile();
        s.cache = readDict(documentsFile(kConfigFile)).value_or(QVariantMap());
    }
    return *s.cache;
}

// Stores the values (an invalid one removes its key) with one rewrite of the main file. Caller
// holds the settings lock.
bool storeConfigValues(QVariantMap& config, const QVariantMap& values)
{
    // Screens set what they read back at start; an unchanged value costs no write of the file.
    QVariantMap before;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant held = config.value(it.key());
        if (!sameStoredValue(held, it.value()))
            before.insert(it.key(), held);
    }
    if (before.isEmpty())
        return true;
    for (auto it = before.begin(); it != before.end(); ++it)
        setOrRemove(config, it.key(), values.value(it.key()));
    if (writeDict(documentsFile(kConfigFile), config))
        return true;
    // The file still holds the old values, and so does the store: kept in memory, the new ones
    // would read as saved for the rest of the run and be written with the next key's save.
    qCWarning(lcSettings) << "settings not saved:" << before.keys();
    for (auto it = before.begin(); it != before.end(); ++it)
        setOrRemove(config, it.key(), it.value());
    return false;
}

// An uncached file is prepared, read and written only under its lock: a refused file is set
// aside after its read, and a save or a first copy in between would be set aside with it, or
// would replace the fresh file written after it.
std::optional<QVariantMap> readLocked(QMutex& fileLock, const QString& name)
{
    QMutexLocker lock(&fileLock);
    return readDict(preparedPath(name));
}

// The file's identity and times; empty when it cannot be looked at (then it is read each time).
QByteArray fileStamp(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return {};
    return native + '|' + QByteArray::number(qulonglong(st.st_dev)) + '|' + QByteArray::number(qulonglong(st.st_ino))
        + '|' + QByteArray::number(qlonglong(st.st_size)) + '|' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + '|' + QByteArray::number(qlonglong(st.st_ctim.tv_sec))
        + '.' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

// The account file as it was last read or written, while the file is still the one it was kept
// from (its stamp) or the write is still to be put in place; nothing otherwise. Needs no other
// lock: a read goes on while the remembered queue, megabytes for a long one, is made and written
// on the settings writer's thread.
std::optional<QVariantMap> keptAccount(Store& s)
{
    // The file is looked at under the lock: a write put in place and settled between a look
    // outside it and the lock would read as a change from elsewhere.
    QMutexLocker lock(&s.accountLock);
    if (s.account.pending)
        return s.account.dict;
    const QByteArray stamp = fileStamp(documentsFile(kUserMessageFile));
    if (stamp.isEmpty() || stamp != s.account.stamp)
        return std::nullopt;
    return s.account.dict;
}

// What was kept before goes outside the lock: a parsed queue takes a while to free.
void keepAccount(Store& s, FileSnapshot kept)
{
    QMutexLocker lock(&s.accountLock);
    std::swap(s.account, kept);
}

// The account file as the disk holds it now. It is asked for on the way of every play request
// (the listening quality) and of every statistics report (the user's id), and holds the
// remembered queue: it is parsed again only when its stamp shows it changed since it was last
// read or written. Caller holds filesLock.
std::optional<QVariantMap> accountNowLocked(Store& s)
{
    // Looked at before the bundle's copy is put where no file is: a write still to be put in place
    // is what the file will hold.
    if (std::optional<QVariantMap> kept = keptAccount(s))
        return kept;
    const QString path = preparedPath(kUserMessageFile);
    const QByteArray stamp = fileStamp(path);
    std::optional<QVariantMap> dict = readDict(path);
    // A refused file was set aside by the read: its stamp no longer names what is there.
    keepAccount(s, {dict ? stamp : QByteArray(), dict});
    return dict;
}

std::optional<QVariantMap> readAccountFile()
{
    Store& s = store();
    if (std::optional<QVariantMap> kept = keptAccount(s))
        return kept;
    QMutexLocker lock(&s.filesLock);
    return accountNowLocked(s);
}

// The settings writer's word on a write of the account file. Once in place, what was written is
// kept as the reader gives it back from the file (an int as a 64-bit integer, a date in UTC), with
// the new file's stamp; where the writer cannot tell that reading, or the write failed (the old
// file stays), the next access parses the file. A write that a newer one follows changes nothing.
void settleAccount(quint64 write, bool placed, const QVariant& asRead)
{
    Store& s = store();
    const QByteArray stamp = placed && asRead.isValid() ? fileStamp(documentsFile(kUserMessageFile)) : QByteArray();
    if (!placed)
        qCWarning(lcSettings) << "the account settings were not saved; the file keeps what it held";
    FileSnapshot settled{stamp, stamp.isEmpty() ? std::nullopt : std::optional<QVariantMap>(asRead.toMap()),
                         placed ? write : 0, false};
    QMutexLocker lock(&s.accountLock);
    if (s.account.pending && s.account.write == write)
        std::swap(s.account, settled);
}

// The account file's content with the key set to what change makes of its value (an invalid value
// removes it), as a reader of the file gets it back (an int as a 64-bit integer, a date in UTC).
// Only the new value is written out here to tell that; where it cannot be told (a text with
// characters the format cannot hold, a value the reader refuses), the whole content is, and read
// back: then whole holds it.
QVariantMap changedAccount(QVariantMap dict, const QString& key, const std::function<QVariant(const QVariant&)>& change,
                           QByteArray& whole)
{
    const QVariant value = change(dict.value(key));
    if (!value.isValid()) {
        dict.remove(key);
        return dict;
    }
    QVariant asRead;
    platform::PropertyList::serialize(value, &asRead);
    dict.insert(key, asRead.isValid() ? asRead : value);
    if (asRead.isValid())
        return dict;
    whole = platform::PropertyList::serialize(dict);
    // A file that does not read back (a number or date the reader refuses) answers as an
    // unreadable one does: empty.
    return platform::PropertyList::parse(whole).toMap();
}

// Read-modify-write of one key of the account file, started empty when it cannot be read: the new
// content is kept in memory at once and served to every reader, and the settings writer makes
// and writes the file (the remembered queue in it, megabytes for a long one) on its thread, so no
// setting waits for the queue's size. The settings of one step (a log-in's seven) cost one file
// with the latest content: the writer makes it a moment after the first. Caller holds filesLock.
void updateAccountLocked(Store& s, const QString& key, const std::function<QVariant(const QVariant&)>& change)
{
    QByteArray whole;
    const QVariantMap updated = changedAccount(accountNowLocked(s).value_or(QVariantMap()), key, change, whole);
    quint64 write = 0;
    {
        QMutexLocker lock(&s.accountLock);
        write = ++s.accountWrites;
    }
    keepAccount(s, {QByteArray(), updated, write, true});
    QDir().mkpath(platform::AppHome::documentsPath());
    auto asRead = std::make_shared<QVariant>(whole.isNull() ? QVariant() : QVariant(updated));
    SettingsWriter::writeLater(
        documentsFile(kUserMessageFile),
        [updated, asRead, whole] { return whole.isNull() ? platform::PropertyList::serialize(updated, asRead.get()) : whole; },
        platform::KeptFile::Access::OwnerOnly,
        [write, asRead](bool placed) { settleAccount(write, placed, *asRead); });
}

std::optional<QVariantMap> readLockedTableNames() { return readLocked(store().configLock, kTableNameFile); }

QString textIn(const std::optional<QVariantMap>& dict, const QString& key)
{
    return dict ? SettingValue::toText(dict->value(key)) : QString();
}

// The file's bytes when it holds at most maxBytes (empty when it cannot be read); nothing when it
// holds more, left unread.
std::optional<QByteArray> readUpTo(const QString& path, qint64 maxBytes)
{
    QFile file;
    if (platform::KeptFile::openRegular(path, file) != platform::KeptFile::Found::File)
        return QByteArray();
    if (file.size() > maxBytes)
        return std::nullopt;
    return file.readAll();
}

// Read-modify-write of an uncached file under its lock. A file that cannot be read is left alone;
// false when nothing was written.
bool updateFile(QMutex& fileLock, const QString& name, const std::function<void(QVariantMap&)>& change)
{
    QMutexLocker lock(&fileLock);
    const QString path = preparedPath(name);
    std::optional<QVariantMap> dict = readDict(path);
    if (!dict)
        return false;
    change(*dict);
    return writeDict(path, *dict);
}

bool writeTableName(const QString& key, const QString& name)
{
    return updateFile(store().configLock, kTableNameFile,
                      [&](QVariantMap& dict) { setOrRemove(dict, key, SettingValue::fromText(name)); });
}

void writeExistingFile(const QString& name, const QString& key, const QVariant& value)
{
    updateFile(store().filesLock, name, [&](QVariantMap& dict) { setOrRemove(dict, key, value); });
}

} // namespace

// --- Files ----------------------------------------------------------------------------------

QString ConfigProtocol::GetConfigPath() { return preparedPath(kConfigFile); }
QString ConfigProtocol::GetUserMessagePath() { return preparedPath(kUserMessageFile); }
QString ConfigProtocol::GetUserCrashMessageMessagePath() { return preparedPath(kCrashFile); }
QString ConfigProtocol::GetErroPath() { return preparedPath(kErrorFile); }
QString ConfigProtocol::tableNamePath() { return preparedPath(kTableNameFile); }
QString ConfigProtocol::GetCDNConfigPath() { return preparedPath(kServerConfigFile); }
QString ConfigProtocol::GetSingerNameConfigPath() { return preparedPath(u"singers.txt"_s); }
QString ConfigProtocol::getSkinConfigPath() { return preparedPath(u"Skin_0001.plist"_s); }

// --- Server configuration document ----------------------------------------------------------

QByteArray ConfigProtocol::readCDNConfig(qint64 maxBytes, const std::function<QString(const QByteArray&)>& check)
{
    QMutexLocker lock(&store().serverConfigLock);
    const QString path = preparedPath(kServerConfigFile);
    const std::optional<QByteArray> data = readUpTo(path, maxBytes);
    QString refusal;
    if (!data)
        refusal = QStringLiteral("%1 bytes, more than a server configuration holds (%2)")
                      .arg(QFileInfo(path).size())
                      .arg(maxBytes);
    else if (check)
        refusal = check(*data);
    if (refusal.isEmpty()) {
        platform::KeptFile::keepLatestSetAside(path);
        return *data;
    }
    platform::KeptFile::setAside(path, refusal);
    platform::KeptFile::keepLatestSetAside(path);
    const QByteArray copy = readUpTo(preparedPath(kServerConfigFile), maxBytes).value_or(QByteArray());
    if (check && !copy.isEmpty() && !check(copy).isEmpty())
        return QByteArray();
    return copy;
}

bool ConfigProtocol::writeCDNConfig(const QByteArray& document)
{
    QMutexLocker lock(&store().serverConfigLock);
    QDir().mkpath(platform::AppHome::documentsPath());
    return platform::KeptFile::write(documentsFile(kServerConfigFile), document);
}

// --- Main settings --------------------------------------------------------------------------

QVariantMap ConfigProtocol::LoadConfigValues()
{
    Store& s = store();
    QMutexLocker lock(&s.configLock);
    reloadCacheIfNeeded(s);
    return s.cache.value_or(QVariantMap());
}

bool ConfigProtocol::writeConfig(const QVariant& value, const QString& key)
{
    return updateConfig(key, [&](const QVariant&) { return value; });
}

bool ConfigProtocol::updateConfig(const QString& key, const std::function<QVariant(const QVariant&)>& change)
{
    if (key.isNull())
        return false;
    Store& s = store();
    QMutexLocker lock(&s.configLock);
    QVariantMap& config = loadedConfig(s);
    return storeConfigValues(config, {{key, change(config.value(key))}});
}

bool ConfigProtocol::writeConfigValues(const QVariantMap& values)
{
    Store& s = store();
    QMutexLocker lock(&s.configLock);
    return storeConfigValues(loadedConfig(s), values);
}

void ConfigProtocol::resetCache()
{
    // As at the end of a run: what the writer holds is in place before the next reads the files.
    flushWrites(std::chrono::seconds(10));
    Store& s = store();
    QMutexLocker lock(&s.configLock);
    s.cache.reset();
}

bool ConfigProtocol::flushWrites(std::chrono::milliseconds bound) { return SettingsWriter::flush(bound); }

bool ConfigProtocol::finishWrites(std::chrono::milliseconds bound) { return SettingsWriter::flush(bound, true); }

void ConfigProtocol::awaitWritesInSignalHandler(int boundMs) { SettingsWriter::awaitInSignalHandler(boundMs); }

// --- Other settings files -------------------------------------------------------------------

QVariantMap ConfigProtocol::LoadUserMessage() { return readAccountFile().value_or(QVariantMap()); }

std::optional<QVariantMap> ConfigProtocol::LoadUserCrashMessage() { return readLocked(store().filesLock, kCrashFile); }

std::optional<QVariantMap> ConfigProtocol::LoadErroValues() { return readLocked(store().filesLock, kErrorFile); }

std::optional<QVariantMap> ConfigProtocol::tableNameDict() { return readLockedTableNames(); }

void ConfigProtocol::updateUserMessage(const QString& key, const std::function<QVariant(const QVariant&)>& change)
{
    Store& s = store();
    QMutexLocker lock(&s.filesLock);
    updateAccountLocked(s, key, change);
}

// The remembered play queue, megabytes of text for a long one, is stored at every change of
// the queue, at the background and at the quit: a value the file holds already is not written
// again.
void ConfigProtocol::writeUserMessage(const QVariant& value, const QString& key)
{
    Store& s = store();
    QMutexLocker lock(&s.filesLock);
    // What the file holds as this process read or wrote it, untouched since (or still to be put in
    // place): a value equal to the one stored costs no write, a comparison of the values only.
    const std::optional<QVariantMap> kept = keptAccount(s);
    if (kept && kept->contains(key) == value.isValid() && (!value.isValid() || kept->value(key) == value))
        return;
    updateAccountLocked(s, key, [&](const QVariant&) { return value; });
}

QString ConfigProtocol::shareSongTableName()
{
    return textIn(readLockedTableNames(), QStringLiteral("sharesongTable"));
}

QString ConfigProtocol::allmusicSongTableName()
{
    return textIn(readLockedTableNames(), QStringLiteral("allmusicTable"));
}

bool ConfigProtocol::setShareSongTableName(const QString& name)
{
    return writeTableName(QStringLiteral("sharesongTable"), name);
}

bool ConfigProtocol::setAllmusicTableName(const QString& name)
{
    return writeTableName(QStringLiteral("allmusicTable"), name);
}

QString ConfigProtocol::getErroName() { return textIn(LoadErroValues(), u"ErroName"_s); }
QString ConfigProtocol::getErrocontent() { return textIn(LoadErroValues(), u"ErroContent"_s); }

void ConfigProtocol::setErroName(const QString& name)
{
    writeExistingFile(kErrorFile, u"ErroName"_s, SettingValue::fromText(name));
}

void ConfigProtocol::setErrocontent(const QString& content)
{
    writeExistingFile(kErrorFile, u"ErroContent"_s, SettingValue::fromText(content));
}

static QString usingSuccessKey() { return QStringLiteral("UsingSucess%1").arg(StatisticInfo::appVersion()); }

bool ConfigProtocol::usingSuccess()
{
    const auto dict = LoadUserCrashMessage();
    return dict ? SettingValue::toBool(dict->value(usingSuccessKey()), true) : true;
}

bool ConfigProtocol::setUsingSucess(bool on)
{
    return updateFile(store().filesLock, kCrashFile, [&](QVariantMap& dict) { dict.insert(usingSuccessKey(), on); });
}

// --- Hooks ----------------------------------------------------------------------------------

void ConfigProtocol::setLoggedInUserIdSource(std::function<QString()> source)
{
    Store& s = store();
    QMutexLocker lock(&s.userIdLock);
    s.userIdSource = std::move(source);
}

QString ConfigProtocol::loggedInUserId()
{
    std::function<QString()> source;
    {
        Store& s = store();
        QMutexLocker lock(&s.userIdLock);
        source = s.userIdSource;
    }
    return source ? source() : QString();
}
