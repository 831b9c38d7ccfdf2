#pragma once

#include "catalogue/AlbumItem.h"
#include "library/MVList.h"
#include "library/SongInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A blocking fetch of one page (20 entries) of a singer's songs, albums or music videos, on the
// calling thread, which is never the main thread. A page of songs or albums the service refuses
// or leaves empty, and a refused page of music videos, is asked of the origin once more. Throws HttpException ("net error", code -1) for a transport
// failure or a status other than 200, and BaseException ("server error", code -2) when the
// final answer is not a good one.
class SingerMusicBLL {
public:
    static constexpr int kPageSize = 20;
    static constexpr quint32 kNetErrorCode = 0xFFFFFFFFu;
    static constexpr quint32 kServerErrorCode = 0xFFFFFFFEu;

    QList<SongInfoPtr> getMusicWithSingerId(int singerId, int page) const;
    QList<std::shared_ptr<AlbumItem>> getAlbumWithSingerId(int singerId, int page) const;
    QList<std::shared_ptr<MVList>> getMvWithSingerId(int singerId, int page, const QString& singerName) const;

    // The body of a GET of the address.
    QByteArray getMusichttp(const QString& url) const;
    QByteArray getAlbumHttp(const QString& url) const { return getMusichttp(url); }
    QByteArray getMvHttp(const QString& url) const { return getMusichttp(url); }
};
