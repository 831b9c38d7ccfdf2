/*
 * Renews a song's URL and moves song records between database rows, maps, server replies and other
 * records. The changeSongURLFor methods all run renewURL, which picks a file kind, lets
 * needsRenewal judge the stored URL, asks SongURLServices for a new one and writes the answer
 * through the setters. No lock spans such a series of setters, so another thread can see a record
 * half updated. The remaining methods classify a song by store type, local type and URL, or
 * compare songs by hash.
 */
#include "library/SongInfo.h"

#include "foundation/NSStringMD5.h"
#include "foundation/NumberUtil.h"
#include "library/ManageAllMusic.h"
#include "library/SongShareMgr.h"
#include "library/SongURLServices.h"
#include "platform/AppHome.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

namespace {

const QString kIpodPrefix = QStringLiteral("ipod-library:");

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

// Letter case is ignored, so "AB12" and "ab12" are the same hash.
bool sameHash(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QDateTime clockNow() { return QDateTime::fromMSecsSinceEpoch(platform::Clock::shared()->nowMs()); }

// m4a size estimated from the mp3 size and bit rate, in 32-bit unsigned arithmetic.
quint32 estimatedM4aSize(quint32 mp3Size, quint32 bitrate) { return quint32(mp3Size * bitrate) >> 10; }

} // namespace

QString SongInfo::fromPagePath() const
{
    QMutexLocker l(&m_mutex);
    // A path that was never set reads as empty, not null.
    return m_fromPagePath.isNull() ? QString(QLatin1String("")) : m_fromPagePath;
}

void SongInfo::setFromPagePath(const QString& v)
{
    QMutexLocker l(&m_mutex);
    m_fromPagePath = v;
}

QString SongInfo::description() const
{
    // Joined, not filled in with arg(): a "%1" inside a name or URL would take a later value.
    const std::pair<const char*, QString> fields[] = {
        {"name", fileName()},
        {"size", QString::number(fileSize())},
        {"ext", fileExt()},
        {"duration", QString::number(duration(), 'f', 6)},
        {"bitrate", QString::number(bitrate())},
        {"url", songURL()},
        {"fileHash", strFileHash()},
        {"supperHash", superMp3Hash()},
        {"supperSize", QString::number(superMp3Size())},
        {"isnew", QString::number(isnew(), 'f', 6)},
        {"fromPagePath", fromPagePath()},
        {"mvHash", str_mvhash()},
        {"chargeType", QString::number(chargeType())},
    };
    QStringList parts;
    for (const auto& [key, value] : fields)
        parts << QLatin1String(key) + QLatin1Char('=') + value;
    return parts.join(QLatin1Char(' '));
}

// Returns true at the first reason to fetch a new URL. With compareKind off, a URL of whatever
// kind will do.
bool SongInfo::needsRenewal(int kind, bool compareKind, bool requireHttp) const
{
    if (compareKind && kind != urlFileType())
        return true;
    const QString url = songURL();
    if (url.isEmpty())
        return true;
    // Another scheme or a local path counts as stale when the caller requires http.
    if (requireHttp && !url.startsWith(QLatin1String("http://")))
        return true;
    const QDateTime checked = songURLCheckTime();
    if (checked.isNull())
        return true;
    // A URL exactly as old as the lifetime is still good. A check time ahead of the clock gives a
    // negative age, so that URL is kept as well.
    return platform::Clock::shared()->nowMs() - checked.toMSecsSinceEpoch() > kURLLifetimeSeconds * 1000;
}

// The order matters: the kind has to be chosen before needsRenewal can compare it, and the shared
// fields are written before the last switch, which reads the new file size and bit rate.
void SongInfo::renewURL(Renewal variant)
{
    const SongURLServices services = SongURLServices::current();
    // Read once: the address asked for is the one of the kind chosen here (the setting is a
    // file read, too).
    const int quality =
        variant == Renewal::Listen && services.userTryListenQuality ? services.userTryListenQuality() : 0;
    int kind = KindNone;
    bool mp3 = false;
    bool compareKind = true;
    switch (variant) {
    // Setting 3 falls back to mp3 when the song has no superMp3Hash. A setting outside 1 to 3
    // leaves KindNone and turns the kind comparison off; otherwise a good URL of a real kind would
    // be renewed on each call.
    case Renewal::Listen: {
        if (quality == 1)
            kind = KindM4a;
        else if (quality == 2)
            kind = KindMp3;
        else if (quality == 3)
            kind = isBlank(superMp3Hash()) ? KindMp3 : KindSuperMp3;
        compareKind = quality >= 1 && quality <= 3;
        break;
    }
    case Renewal::Download:
    case Renewal::OfflineDownload: {
        // A kind already chosen for this song overrides the general setting.
        const int chosen = downloadFileType();
        const int s = services.downloadSongQuality ? services.downloadSongQuality() : 0;
        if (chosen == KindMp3 || chosen == KindSuperMp3) {
            kind = chosen;
            mp3 = true;
        } else if (chosen == KindM4a) {
            kind = KindM4a;
        } else if (chosen == KindNone) {
            // Only setting 2 asks for m4a; other values, including the 0 of an absent service,
            // give mp3.
            kind = s == 2 ? KindM4a : KindMp3;
            mp3 = s != 2;
        }
        break;
    }
    case Renewal::DownloadBeta: {
        const int s = services.downloadSongQuality ? services.downloadSongQuality() : 0;
        // The default is the reverse of the plain download: setting 0 gives m4a here and mp3
        // there.
        kind = s == 1 ? KindMp3 : KindM4a;
        mp3 = s == 1;
        break;
    }
    case Renewal::Collect:
        kind = KindMp3;
        mp3 = true;
        break;
    }

    // songURL can also hold a local path, as isOffLine() shows, so the two download variants
    // insist on an http address.
    const bool requireHttp = variant == Renewal::Download || variant == Renewal::OfflineDownload;
    if (!needsRenewal(kind, compareKind, requireHttp))
        return;

    const double oldDuration = duration();
    // Mp3 and m4a requests both send strFileHash; only KindSuperMp3 has a hash of its own.
    const QString hash = kind == KindSuperMp3 ? superMp3Hash() : strFileHash();
    std::optional<QVariantMap> answer;
    if (variant == Renewal::Listen) {
        if (services.tryListenSongInfo)
            answer = services.tryListenSongInfo(*this, quality);
    } else if (services.downloadSongInfo) {
        answer = services.downloadSongInfo(hash, mp3);
    }
    // Reached both when the service is not set and when it gave no answer. The listen and download
    // variants then leave the record unchanged.
    if (!answer) {
        if (variant == Renewal::Download)
            platform::NotificationCenter::defaultCenter()->post(QStringLiteral("download_request_response_empty"));
        // The beta and collect renewals go on with an empty answer.
        if (variant != Renewal::DownloadBeta && variant != Renewal::Collect)
            return;
        answer = QVariantMap();
    }
    const QVariantMap& a = *answer;

    const double length = a.value(QStringLiteral("timeLength")).toDouble();
    // An answer without a positive timeLength keeps the duration read before the request.
    setDuration(length > 0 ? length : oldDuration);
    // An answer without a URL stores an empty one, which needsRenewal treats as due, so the next
    // call asks again despite the fresh check time.
    setSongURL(a.value(QStringLiteral("url")).toString());
    setSongURLCheckTime(clockNow());
    setUrlFileType(kind);
    setFileSize(quint32(a.value(QStringLiteral("fileSize")).toLongLong()));
    // An answer of 128000 is stored as 128, the scale that the m4a estimate works with.
    setBitrate(quint16(a.value(QStringLiteral("bitRate")).toLongLong() / 1000));

    switch (variant) {
    case Renewal::Listen: {
        setDownloadFileType(kind);
        setFileExt(a.value(QStringLiteral("extName")).toString());
        // Known sizes are kept. The mp3 size comes first because the m4a estimate below is made
        // from it.
        if (mp3FileSize() == 0)
            setMp3FileSize(fileSize());
        // With 4000000 bytes at 128 the estimate is 512000000 >> 10 = 500000. The product wraps at
        // 32 bits: 40000000 at 128 gives 805696.
        if (m4aFileSize() == 0)
            setM4aFileSize(estimatedM4aSize(mp3FileSize(), bitrate()));
        // The record goes as the notice's object and again in its user info.
        const QVariant record = QVariant::fromValue(SongInfoPtr(weak_from_this().lock()));
        QVariantMap info;
        info.insert(QStringLiteral("object"), record);
        info.insert(QStringLiteral("song_info_url_change_param"), record);
        // Posted after the fields are set, so observers find the renewed URL. If no shared_ptr
        // owns this object, weak_from_this().lock() yields null and the notice carries a null
        // record.
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("song_info_url_change"), info);
        break;
    }
    case Renewal::Download:
    case Renewal::OfflineDownload:
        // For KindSuperMp3 this makes strFileHash equal to superMp3Hash from here on.
        setStrFileHash(hash);
        // Only the size that belongs to the delivered kind is updated; the other two keep their
        // values.
        if (kind == KindSuperMp3)
            setSuperMp3Size(fileSize());
        else if (kind == KindMp3)
            setMp3FileSize(fileSize());
        else if (kind == KindM4a)
            setM4aFileSize(fileSize());
        break;
    case Renewal::DownloadBeta:
    case Renewal::Collect: setIsnew(a.value(QStringLiteral("isnew")).toLongLong()); break;
    }
}

void SongInfo::changeSongURLForListen() { renewURL(Renewal::Listen); }
void SongInfo::changeSongURLForDownload() { renewURL(Renewal::Download); }
void SongInfo::changeSongURLForOfflineDownload() { renewURL(Renewal::OfflineDownload); }
void SongInfo::changeSongURLForDownloadBeta() { renewURL(Renewal::DownloadBeta); }
void SongInfo::changeSongURLForCollect() { renewURL(Renewal::Collect); }

// A null row changes nothing. Fields that the row doesn't supply, such as the file extension, keep
// their old values.
void SongInfo::copyFromManageAllMusic(const ManageAllMusic* row)
{
    if (!row)
        return;
    setFileName(row->MusicName());
    setStrFileHash(row->MusicHash());
    setDuration(row->MusicTime());
    setFileSize(quint32(row->FileSize()));
    setBitrate(quint16(row->BitRate()));
    setSongURL(row->MusicPath());
    setSuperMp3Hash(row->superHash());
    setSuperMp3Size(quint32(row->superSize()));
    if (row->Mp3FileSize() > 0) {
        setMp3FileSize(quint32(row->Mp3FileSize()));
        setM4aFileSize(quint32(row->M4aFileSize()));
    } else {
        // Without an mp3 size in the row, the general size stands in for it and the m4a size is
        // estimated. fileSize and bitrate must be set by now; if either is 0, a fixed 1048576 is
        // used instead of an estimate of 0.
        setMp3FileSize(fileSize());
        setM4aFileSize(bitrate() && fileSize() ? estimatedM4aSize(fileSize(), bitrate()) : 1048576);
    }
    // Attribution 2 gives store type 1, which isOnline() takes as online; the others give 2. The
    // titles use fileName, so it must be set before this.
    switch (row->MusicAttribution()) {
    case 2:
        setMusictitle(fileName());
        setStoreType(1);
        break;
    case 1:
        setMusictitle(fileName());
        setStoreType(2);
        break;
    default:
        setMusictitle(ManageAllMusic::displayTitle(row->Singer(), row->MusicName()));
        setStoreType(2);
        break;
    }
}

// Copies field by field, so a new field has to be added here or copies will lack it. A change to
// the source midway can leave a mix of old and new values. Null and self are ignored.
void SongInfo::copyFromSongInfo(const SongInfo* o)
{
    if (!o || o == this)
        return;
    setFileName(o->fileName());
    setNetTitle(o->netTitle());
    setFileHash(o->fileHash());
    setFileSize(o->fileSize());
    setM4aFileSize(o->m4aFileSize());
    setMp3FileSize(o->mp3FileSize());
    setSuperMp3Hash(o->superMp3Hash());
    setCloudSongInfoFileID(o->cloudSongInfoFileID());
    setSuperMp3Size(o->superMp3Size());
    setFileExt(o->fileExt());
    setDuration(o->duration());
    setBitrate(o->bitrate());
    setOwnerCount(o->ownerCount());
    setFlag(o->flag());
    setMvHash(o->mvHash());
    setMvTrac(o->mvTrac());
    setSongURL(o->songURL());
    setStrFileHash(o->strFileHash());
    setUrlFileType(o->urlFileType());
    setSongURLCheckTime(o->songURLCheckTime());
    setSongType(o->songType());
    setIsnew(o->isnew());
    setStoreType(o->storeType());
    setLocalType(o->localType());
    setMusictitle(o->musictitle());
    setDownloadFileType(o->downloadFileType());
    setModifiedDate(o->modifiedDate());
    setStr_mvhash(o->str_mvhash());
    setStr_mvtrack(o->str_mvtrack());
    setStr_mvtype(o->str_mvtype());
    setStr_mvimg(o->str_mvimg());
    setIsPrioritySong(o->isPrioritySong());
    setFromPageID(o->fromPageID());
    setPYFirstLetter(o->PYFirstLetter());
    setOfflineState(o->offlineState());
    setFromPagePath(o->fromPagePath());
    setHadSendPlayLog(o->hadSendPlayLog());
    setChargeType(o->chargeType());
    setSqHash(o->sqHash());
    setSqSize(o->sqSize());
}

bool SongInfo::isOnline() const { return storeType() == 1; }

bool SongInfo::isOffLine() const
{
    // The store type outranks the path: an online song is not offline even if its URL lies in the
    // offline folder.
    if (isOnline())
        return false;
    const QString offlineDir = platform::AppHome::documentsPath() + QStringLiteral("/mxofflinemusic");
    return songURL().startsWith(offlineDir);
}

bool SongInfo::isIpod() const
{
    // A localType other than 0 decides alone, and the URL prefix is asked only when it is 0.
    const qint32 type = localType();
    if (type != 0)
        return type == 1;
    return songURL().startsWith(kIpodPrefix);
}

bool SongInfo::isDeviceOrSharedFile() const
{
    const QString url = songURL();
    return url.startsWith(kIpodPrefix) || url.contains(SongShareMgr::kShareSongsFolder);
}

bool SongInfo::isNotMubixMusic() const
{
    if (isOnline())
        return false;
    const QString url = songURL();
    // A null URL is enough for true, while an empty but non-null one goes on to the hash test.
    if (url.isNull() || url.startsWith(kIpodPrefix) || url.contains(SongShareMgr::kShareSongsFolder))
        return true;
    return strFileHash().isEmpty();
}

QVariantMap SongInfo::ToDiction() const
{
    QVariantMap d;
    // Null texts are left out; initWithDiction reads a missing key as null again, so null and
    // empty stay distinct over a round trip.
    auto putText = [&d](const char* key, const QString& v) {
        if (!v.isNull())
            d.insert(QLatin1String(key), v);
    };
    putText("fileName", fileName());
    d.insert(QStringLiteral("fileSize"), QString::number(fileSize()));
    d.insert(QStringLiteral("m4aFileSize"), QString::number(m4aFileSize()));
    d.insert(QStringLiteral("mp3FileSize"), QString::number(mp3FileSize()));
    putText("strFileHash", strFileHash());
    putText("musictitle", musictitle());
    putText("songURL", songURL());
    d.insert(QStringLiteral("storeType"), QString::number(storeType()));
    d.insert(QStringLiteral("isPrioritySong"), isPrioritySong());
    putText("fileExt", fileExt());
    // Fixed to six decimals: 3.5 is written as "3.500000".
    d.insert(QStringLiteral("duration"), QString::number(duration(), 'f', 6));
    return d;
}

// A key missing from the map resets its field to null, 0 or false; fields that ToDiction doesn't
// write are left alone.
void SongInfo::initWithDiction(const QVariantMap& d)
{
    // Read through text and double, so "1234", 1234 and "1234.0" all give 1234, and a missing key
    // gives 0.
    auto size = [&d](const char* key) { return quint32(d.value(QLatin1String(key)).toString().toDouble()); };
    setFileName(d.value(QStringLiteral("fileName")).toString());
    setFileSize(size("fileSize"));
    setM4aFileSize(size("m4aFileSize"));
    setMp3FileSize(size("mp3FileSize"));
    setStrFileHash(d.value(QStringLiteral("strFileHash")).toString());
    setMusictitle(d.value(QStringLiteral("musictitle")).toString());
    setSongURL(d.value(QStringLiteral("songURL")).toString());
    setStoreType(d.value(QStringLiteral("storeType")).toString().toInt());
    setIsPrioritySong(d.value(QStringLiteral("isPrioritySong")).toBool());
    setFileExt(d.value(QStringLiteral("fileExt")).toString());
    setDuration(d.value(QStringLiteral("duration")).toString().toDouble());
}

QString SongInfo::singerName() const
{
    const QString title = musictitle();
    if (title.isNull())
        return fileName();
    // The first separator counts: "A - B - C" gives "A". A title without one is returned whole,
    // and only a null title falls back to the file name.
    const int sep = title.indexOf(QLatin1String(" - "));
    return sep < 0 ? title : title.left(sep);
}

bool SongInfo::isEqualTo(const SongInfo* o) const
{
    // The same song chosen in two download kinds counts as two different songs.
    if (!o || downloadFileType() != o->downloadFileType())
        return false;
    if (downloadFileType() == KindSuperMp3) {
        const QString a = superMp3Hash(), b = o->superMp3Hash();
        // Without a hash on either side there is no fallback to names here, so such a song is not
        // equal even to itself.
        if (a.isEmpty() && b.isEmpty())
            return false;
        return sameHash(a, b);
    }
    const QString a = strFileHash(), b = o->strFileHash();
    // Names are compared only when both hashes are empty; if just one is, the hashes differ and
    // the result is false.
    if (a.isEmpty() && b.isEmpty())
        return fileName() == o->fileName();
    return sameHash(a, b);
}

QString SongInfo::deliveredFileMd5(int kind) const
{
    // Null for KindM4a, whereas downLoadMusicHashWithSong gives strFileHash for that kind, so the
    // two are not interchangeable.
    if (kind == KindM4a)
        return {};
    return kind == KindSuperMp3 ? superMp3Hash() : strFileHash();
}

QString SongInfo::downLoadMusicHashWithSong(const SongInfo* song, int kind)
{
    if (!song)
        return QString();
    if (kind == KindM4a || kind == KindMp3)
        return song->strFileHash();
    // The superMp3Hash is used only together with a nonzero size; otherwise strFileHash takes its
    // place.
    if (kind == KindSuperMp3)
        return !song->superMp3Hash().isEmpty() && song->superMp3Size() != 0 ? song->superMp3Hash()
                                                                            : song->strFileHash();
    return QString();
}

// Builds a song from one entry of a server reply. Missing keys read as null texts or 0, and the
// order of the setters matters where a later value is made from an earlier one.
SongInfoPtr SongInfo::songInfoWithDic_netResult1(const QVariantMap& d)
{
    auto text = [&d](const char* key) { return d.value(QLatin1String(key)).toString(); };
    // Whole numbers cut toward zero, whether the reply gives them as numbers or as texts.
    auto number = [&d](const char* key) { return qint64(d.value(QLatin1String(key)).toDouble()); };
    auto s = std::make_shared<SongInfo>();
    s->setSongType(1);
    // Store type 1 makes isOnline() true for the new song.
    s->setStoreType(1);
    s->setSuperMp3Hash(text("320hash"));
    s->setSuperMp3Size(NumberUtil::byteSizeFromReply(number("320size")));
    s->setBitrate(quint16(number("bitrate")));
    s->setFileExt(text("extname"));
    // The reply's name is kept unchanged here, while fileName and the title get the result of
    // removeBracket.
    s->setNetTitle(text("filename"));
    s->setFileName(NSStringMD5::removeBracket(text("filename")));
    s->setMusictitle(s->fileName());
    s->setStrFileHash(text("hash"));
    s->setFileSize(NumberUtil::byteSizeFromReply(number("size")));
    s->setMp3FileSize(s->fileSize());
    const quint32 m4a = NumberUtil::byteSizeFromReply(number("m4asize"));
    // A missing or zero m4asize is replaced by the estimate, which needs the mp3 size and bit rate
    // set above.
    s->setM4aFileSize(m4a ? m4a : estimatedM4aSize(s->mp3FileSize(), s->bitrate()));
    s->setStr_mvhash(text("mvhash"));
    s->setOwnerCount(quint32(number("owner")));
    s->setDuration(double(number("timelength")));
    s->setSqHash(text("sqhash"));
    s->setSqSize(NumberUtil::byteSizeFromReply(number("sqsize")));
    return s;
}
