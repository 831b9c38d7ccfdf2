#pragma once

#include "library/SongInfo.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// What a share of a song links to and shows: its share link and the link of its try-listen page
// from the share-link service, and the singer's picture. Every call blocks on the network (up to
// 5 s a request), so none runs on the main thread: there the requests fail at once and the
// lookups give their empty answers. No state; any worker thread.
class SongModel {
public:
    static constexpr int kTimeOutSeconds = 5;
    static constexpr int kSingerImageSize = 400;

    // The song's share link, or null.
    QString getSongInfoShardPath(const SongInfoPtr& song) const;
    // The link of the song's try-listen page, or null.
    QString getTryListenUrlWithSingerInfo(const SongInfoPtr& song) const;
    // The singer's picture, from the image cache or the service; the default picture otherwise.
    QImage getSingerImgWithSingerInfo(const SongInfoPtr& song) const;
    // The first full-size picture address of a singer-image list, or null.
    QString getLargerImageUrlStr(const QString& listUrl) const;

    // The try-listen page's own escape: digits and "A".."z" stay, other units below 0x100 become
    // "%hh", the rest "%u" and their hexadecimal value.
    static QString escape(const QString& text);
    // The try-listen page of the song, before the share-link service wraps it.
    static QString tryListenPageUrl(const SongInfoPtr& song);
    static QString tryListenRequestUrl(const SongInfoPtr& song);
    // The singer part of a title ("singer - song"), and its name in the image cache.
    static QString singerOf(const QString& title);
    static QString singerImageCacheName(const QString& singer);
    // The picture shown when no singer picture is had.
    static QImage defaultSingerImage();

    // The body of a GET answered 200, else null.
    // maxBytes bounds the reply (0: the client's own bound).
    QByteArray doGet(const QString& url, qint64 maxBytes = 0) const;

private:
    // The "data" text of a {"status":1} reply, else null.
    QString linkOf(const QString& url) const;
};
