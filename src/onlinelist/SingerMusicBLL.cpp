/*
 * Fetches one page of a singer's entries over blocking HTTP and parses it. Each list method asks
 * the regular address first and the one without CDN if that answer is not good enough, then
 * returns the entries or throws. The requests share one GET helper, whose exception for a
 * transport failure passes straight through the list methods.
 */
#include "onlinelist/SingerMusicBLL.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/SingerAlbumProtocol.h"
#include "catalogue/SingerAlbumResponse.h"
#include "catalogue/SingerMVProtocol.h"
#include "catalogue/SingerMVResponse.h"
#include "catalogue/SingerSongsProtocol.h"
#include "catalogue/SongResponseInfo.h"
#include "onlinelist/OnlineListLog.h"
#include "settings/BaseException.h"
#include "settings/HttpException.h"
#include "settings/HttpRequest.h"

namespace {

// Being noreturn, it lets the callers dereference reply right after their check.
[[noreturn]] void serverError(const char* what, int singerId)
{
    qCWarning(lcOnlineList) << "singer" << singerId << what << ": server error";
    throw BaseException::exceptionWithErrorCode(SingerMusicBLL::kServerErrorCode, QStringLiteral("server error"));
}

} // namespace

QByteArray SingerMusicBLL::getMusichttp(const QString& url) const
{
    const auto request = HttpRequest::create(url);
    request->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    request->SetMXUserAgent(QStringLiteral("Artist"));
    request->startSynchronous();
    // A failure here throws at once, so the second address is tried only after an answer with
    // status code 200.
    if (request->failed() || request->responseStatusCode() != 200) {
        qCWarning(lcOnlineList) << "singer page: net error" << request->responseStatusCode() << request->errorText();
        throw HttpException::exceptionWithErrorCode(kNetErrorCode, QStringLiteral("net error"));
    }
    return request->responseData();
}

QList<SongInfoPtr> SingerMusicBLL::getMusicWithSingerId(int singerId, int page) const
{
    auto reply = SingerSongsProtocol::TokenData(getMusichttp(SingerSongsProtocol::requestURL(page, kPageSize, singerId)));
    // An empty page is asked for again but is no error: if the second answer has status 1 and no
    // songs, the caller gets an empty list. A page past the last one thus costs two requests.
    if (!reply || reply->status != 1 || reply->songs.isEmpty())
        reply = SingerSongsProtocol::TokenData(
            getMusichttp(SingerSongsProtocol::requestURLWithoutCDN(page, kPageSize, singerId)));
    if (!reply || reply->status != 1)
        serverError("songs", singerId);
    return reply->songs;
}

QList<std::shared_ptr<AlbumItem>> SingerMusicBLL::getAlbumWithSingerId(int singerId, int page) const
{
    auto reply = SingerAlbumProtocol::TokenData(getAlbumHttp(SingerAlbumProtocol::requestURL(page, kPageSize, singerId)));
    if (!reply || reply->status != 1 || reply->albums.isEmpty())
        reply = SingerAlbumProtocol::TokenData(
            getAlbumHttp(SingerAlbumProtocol::requestURLWithoutCDN(page, kPageSize, singerId)));
    if (!reply || reply->status != 1)
        serverError("albums", singerId);
    return reply->albums;
}

QList<std::shared_ptr<MVList>> SingerMusicBLL::getMvWithSingerId(int singerId, int page, const QString& singerName) const
{
    auto reply = SingerMVProtocol::TokenData(
        getMvHttp(SingerMVProtocol::requestURL(page, kPageSize, singerId, singerName)));
    // Unlike songs and albums, an empty list with status 1 is accepted from the first answer.
    if (!reply || reply->status != 1)
        reply = SingerMVProtocol::TokenData(
            getMvHttp(SingerMVProtocol::requestURLWithoutCDN(page, kPageSize, singerId, singerName)));
    if (!reply || reply->status != 1)
        serverError("music videos", singerId);
    return reply->mvs;
}
