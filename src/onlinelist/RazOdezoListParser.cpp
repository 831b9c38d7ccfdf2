/*
 * Turns catalogue replies in JSON into list entries or songs, and gives each entry the path of an
 * icon file. parse reads the status, then picks the entry builder that fits the kind; the builders
 * call entryIconPath, which may fetch and store a picture before the entry is appended. Singer
 * entries of the middle level first ask an image service for the picture's address. Nothing is
 * kept in memory between calls: the only shared state is the icon files in the net resource
 * folder.
 */
#include "onlinelist/RazOdezoListParser.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/PlainURLReader.h"
#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/PictureDecoder.h"
#include "foundation/fileengine.h"
#include "onlinelist/OlderListAddress.h"
#include "platform/AppBundle.h"
#include "platform/FileName.h"

#include <QFileInfo>
#include <QJsonArray>

#include <limits>

namespace {

using J = CatalogueJson;

const QString kSkipped = QStringLiteral("手机必备");
// Applies to kept files and fetched bytes alike: anything shorter is treated as no picture.
constexpr qint64 kMinIconBytes = 100;
constexpr qsizetype kMaxLookupBytes = qsizetype(1) << 20;
constexpr int kSingerImageSize = 80;

// Works on a copy: "a/{size}/b.jpg" becomes "a/72/b.jpg", and an address without the marker stays
// as it is.
QString withSize72(const QString& url) { return QString(url).replace(QStringLiteral("{size}"), QStringLiteral("72")); }

NetListInfoPtr billEntry(const QJsonObject& o)
{
    auto e = std::make_shared<NetListInfo>();
    e->cid = J::text(o, "cid");
    e->cname = J::text(o, "cname");
    e->sign = J::text(o, "sign");
    e->cnum = int(J::intValue(o, "cnum"));
    e->mtime = J::text(o, "mtime");
    e->imgurl = withSize72(J::text(o, "imgurl"));
    e->_typeid = int(J::intValue(o, "typeid"));
    e->singer = J::text(o, "singer");
    // Needs imgurl and mtime set above. mtime is part of the file name, so a changed mtime leads
    // to a new file and a fresh fetch instead of the old icon.
    e->iconpath = RazOdezoListParser::entryIconPath(e->imgurl, e->mtime);
    return e;
}

// The smallest 64-bit value has no negation: it gives the largest.
qint64 negated(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -value;
}

// Type 3 becomes cid "-3", which the loader negates again when it asks for the middle level. stype
// 2 is what makes it choose the singer address there.
NetListInfoPtr singerEntry(const QJsonObject& o)
{
    auto e = std::make_shared<NetListInfo>();
    e->cid = QString::number(negated(J::intValue(o, "type")));
    e->cname = J::text(o, "title");
    e->sign = QStringLiteral("0");
    e->cnum = 400;
    e->stype = 2;
    e->imgurl = withSize72(J::text(o, "imgurl"));
    e->iconpath = RazOdezoListParser::entryIconPath(e->imgurl, {});
    return e;
}

// The reply has no cid, so the singer's name serves as one; with stype 2 the loader later searches
// songs by that name. Each entry can cost two blocking fetches, the picture's address and the
// picture. Without an address, entryIconPath returns the bundle icon and fetches nothing.
NetListInfoPtr midSingerEntry(const QJsonObject& o)
{
    auto e = std::make_shared<NetListInfo>();
    e->cid = J::text(o, "singer");
    e->cname = e->cid;
    e->sign = QStringLiteral("0");
    e->stype = 2;
    e->cnum = 10000;
    e->imgurl = RazOdezoListParser::singerImageURL(e->cid);
    e->iconpath = RazOdezoListParser::entryIconPath(e->imgurl, {});
    return e;
}

SearchKeyInfoPtr song(const QJsonObject& o)
{
    auto s = std::make_shared<SearchKeyInfo>();
    s->filename = J::text(o, "filename");
    s->size = int(J::intValue(o, "size"));
    s->hash = J::text(o, "hash");
    s->owner = int(J::intValue(o, "ower"));
    s->bitrate = int(J::intValue(o, "bitrate"));
    s->extname = J::text(o, "extname");
    s->timelength = int(J::intValue(o, "timelength"));
    return s;
}

void appendEntries(const QJsonObject& reply, BillLists& list, NetListInfoPtr (*entry)(const QJsonObject&),
                   const char* nameKey)
{
    for (const QJsonValue& v : J::array(reply, "data")) {
        const QJsonObject o = v.toObject();
        // Checked before the entry is built, because building it may go to the network. nameKey
        // must be the field that the builder uses as cname.
        if (J::text(o, nameKey) == kSkipped)
            continue;
        list.infos.append(entry(o));
    }
}

bool isUsablePicture(const QByteArray& bytes)
{
    return bytes.size() >= kMinIconBytes && PictureDecoder::isPicture(bytes);
}

} // namespace

bool RazOdezoListParser::parse(Kind kind, const QByteArray& body, BillLists& list, QString* errorToTell)
{
    const std::optional<QJsonObject> reply = J::parseObject(body);
    if (!reply || reply->isEmpty())
        return false;
    list.status = int(J::intValue(*reply, "status"));
    // Status 0 ends a bill list with false, so the loader keeps the list it had and tells the
    // error. The other kinds return true with no entries added: the loader then stores the list
    // and raises its flag, and the screen finds status and error in it.
    if (list.status == 0) {
        list.error = J::text(*reply, "error");
        if (kind != Kind::BillList)
            return true;
        if (errorToTell)
            *errorToTell = list.error;
        return false;
    }
    switch (kind) {
    case Kind::BillList:
        list.showtype = int(J::intValue(*reply, "showtype"));
        appendEntries(*reply, list, billEntry, "cname");
        break;
    case Kind::SingerList:
        list.showtype = 1;
        appendEntries(*reply, list, singerEntry, "title");
        break;
    case Kind::MidSingerList:
        list.showtype = 1;
        // Replaces the count that the loader copied from the entry's cnum with the one the service
        // reports.
        list.ccount = int(J::intValue(*reply, "recordcount"));
        appendEntries(*reply, list, midSingerEntry, "singer");
        break;
    case Kind::SongList:
        list.scount = int(J::intValue(*reply, "recordcount"));
        for (const QJsonValue& v : J::array(*reply, "data"))
            list.songinfos.append(song(v.toObject()));
        break;
    }
    return true;
}

QString RazOdezoListParser::entryIconPath(const QString& imgurl, const QString& nameSuffix)
{
    // Slashes are removed so that the whole address fits in one file name: "a/b.jpg" with suffix
    // "17" gives "ab.jpg17".
    const QString name = QString(imgurl + nameSuffix).remove(u'/');
    const QString fallback = platform::AppBundle::resourcePath(QStringLiteral("ic_artist.png"));
    // A name that is no plain file name never becomes a path.
    if (name.isEmpty() || !platform::FileName::isPlain(name))
        return fallback;
    const QString path = fileengine::netResourcePath() + u'/' + name;
    // A kept icon that is refused is removed, and fetched again the next time.
    if (QFileInfo(path).size() >= kMinIconBytes)
        return PictureDecoder::isPictureFile(path) ? path : fallback;
    const QByteArray bytes = PlainURLReader::readPicture(imgurl);
    // Only a picture is kept: an error page would otherwise stand in for the icon for good.
    if (!isUsablePicture(bytes))
        return fallback;
    fileengine::writeFileToNetResourcePath(bytes, name);
    // The write may have failed; the check keeps a path without a file out of the entry.
    return QFileInfo::exists(path) ? path : fallback;
}

// "Ann Lee " gives "Ann", while "Ann Lee" stays whole. The trailing blank ensures that indexOf
// finds one; a name of blanks alone gives an empty text.
QString RazOdezoListParser::lookupName(const QString& singer)
{
    if (!singer.endsWith(u' '))
        return singer;
    return singer.left(singer.indexOf(u' '));
}

QString RazOdezoListParser::singerImageURL(const QString& singer)
{
    const QString url =
        QStringLiteral("%1?cmd=104&singer=%2&type=softhead&size=%3")
            .arg(OlderListAddress::forKey(QStringLiteral("singerimg")),
                 OAURLEncodingAdditions::utf8Encoding(lookupName(singer)), QString::number(kSingerImageSize));
    const QByteArray raw = PlainURLReader::read(url, kMaxLookupBytes);
    const std::optional<QJsonObject> reply = J::parseObject(J::unpacked(raw));
    // A reply that can't be read, or a status other than 1, counts as no picture and gives an
    // empty, non-null address.
    if (!reply || J::intValue(*reply, "status") != 1)
        return QStringLiteral("");
    return J::text(*reply, "url");
}
