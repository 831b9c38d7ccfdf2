/*
 * Maps the service's three song shapes to CatalogueSong, and that to a SongInfo. List and search
 * elements share most member names and so one common reader; radio songs use other names and are
 * read on their own. All of them pass through setTitle and setSizes, which keep the derived title
 * and size fields consistent.
 */
#include "catalogue/CatalogueSong.h"

#include "catalogue/CatalogueJson.h"
#include "foundation/NSStringMD5.h"
#include "foundation/NumberUtil.h"

namespace {

using J = CatalogueJson;

void setTitle(CatalogueSong& s, const QString& name, const QString& netTitle)
{
    // The shortened title fills both fileName and musictitle; netTitle keeps any remark.
    s.fileName = NSStringMD5::removeBracket(name);
    s.netTitle = netTitle;
    s.musictitle = s.fileName;
}

void setSizes(CatalogueSong& s, qint64 size, qint64 bitrate, qint64 m4aSize)
{
    s.fileSize = NumberUtil::byteSizeFromReply(size);
    s.mp3FileSize = s.fileSize;
    s.bitrate = quint16(bitrate);
    s.m4aFileSize = NumberUtil::byteSizeFromReply(m4aSize);
    // A size of 0 means the reply gave none. The estimate needs the MP3 size and the bit rate, so
    // both are set before this step.
    if (s.m4aFileSize == 0)
        s.m4aFileSize = CatalogueSong::estimatedM4aSize(s.mp3FileSize, s.bitrate);
}

// The members the song list and the combined search share.
CatalogueSong commonCatalogueFields(const QJsonObject& o)
{
    CatalogueSong s;
    const QString filename = J::text(o, "filename");
    setTitle(s, filename, filename);
    s.strFileHash = J::text(o, "hash");
    s.ownerCount = quint32(J::intValue(o, "owner"));
    s.fileExt = J::text(o, "extname");
    s.duration = double(J::intValue(o, "timelength"));
    s.str_mvhash = J::text(o, "mvhash");
    s.storeType = 1;
    s.superMp3Hash = J::text(o, "320hash");
    s.superMp3Size = NumberUtil::byteSizeFromReply(J::intValue(o, "320size"));
    setSizes(s, J::intValue(o, "size"), J::intValue(o, "bitrate"), J::intValue(o, "m4asize"));
    return s;
}

} // namespace

quint32 CatalogueSong::estimatedM4aSize(quint32 mp3Size, quint16 bitrate)
{
    // 4000000 bytes at 320 give 1280000000, shifted to 1250000. For 20000000 bytes the product
    // 6400000000 wraps to 2105032704 and gives 2055696; widening the arithmetic would change such
    // results.
    return quint32(mp3Size * quint32(bitrate)) >> 10;
}

CatalogueSong CatalogueSong::fromListObject(const QJsonObject& o)
{
    CatalogueSong s = commonCatalogueFields(o);
    // An element without "feetype" gets 0 here, whereas search and radio songs keep
    // kChargeTypeUnknown.
    s.chargeType = qint32(J::intValue(o, "feetype"));
    return s;
}

CatalogueSong CatalogueSong::fromSearchObject(const QJsonObject& o)
{
    CatalogueSong s = commonCatalogueFields(o);
    s.isnew = double(J::intValue(o, "isnew"));
    s.str_mvtrack = J::text(o, "mvtrack");
    s.str_mvtype = J::text(o, "mvtype");
    s.str_mvimg = J::text(o, "mvimg");
    return s;
}

CatalogueSong CatalogueSong::fromRadioObject(const QJsonObject& o)
{
    CatalogueSong s;
    // Radio replies carry the two titles apart: "name" is the one shortened for display fields,
    // "filename" is kept as the net title.
    setTitle(s, J::text(o, "name"), J::text(o, "filename"));
    s.strFileHash = J::text(o, "hash");
    s.fileExt = J::text(o, "ext");
    s.duration = double(J::intValue(o, "time"));
    s.storeType = 1;
    setSizes(s, J::intValue(o, "size"), J::intValue(o, "bitrate"), J::intValue(o, "m4asize"));
    return s;
}

SongInfoPtr CatalogueSong::toSongInfo() const
{
    // Each call makes a separate SongInfo, so later changes to it do not reach this record.
    auto song = std::make_shared<SongInfo>();
    song->setFileName(fileName);
    song->setNetTitle(netTitle);
    song->setMusictitle(musictitle);
    song->setStrFileHash(strFileHash);
    song->setSuperMp3Hash(superMp3Hash);
    song->setFileExt(fileExt);
    song->setStr_mvhash(str_mvhash);
    song->setStr_mvtrack(str_mvtrack);
    song->setStr_mvtype(str_mvtype);
    song->setStr_mvimg(str_mvimg);
    song->setFileSize(fileSize);
    song->setMp3FileSize(mp3FileSize);
    song->setM4aFileSize(m4aFileSize);
    song->setSuperMp3Size(superMp3Size);
    song->setOwnerCount(ownerCount);
    song->setBitrate(bitrate);
    song->setDuration(duration);
    song->setIsnew(isnew);
    song->setStoreType(storeType);
    song->setChargeType(chargeType);
    return song;
}
