#include "screens/mv/MVAddressResolver.h"

#include "catalogue/MVInfo.h"
#include "catalogue/MVProtocol.h"
#include "download/MVProxyServer.h"
#include "foundation/MXCommonTools.h"
#include "library/DataPersistenceFactory.h"
#include "library/MVPersistence.h"
#include "library/ResultSet.h"
#include "library/SqliteDataPersistence.h"
#include "playback/MoviePlayer.h"
#include "screens/mv/MVScreensLog.h"

#include <QDir>
#include <QFileInfo>

QString MVAddressResolver::keptMVHash(const QString& fileHash)
{
    if (fileHash.isEmpty())
        return {};
    MVPersistence::shareInstance(); // makes the table on first use
    auto rs = DataPersistenceFactory::dataPersistence()->executeQuery(
        QStringLiteral("select * from MVItemsTable where FileHash = ?"), {fileHash});
    if (rs && rs->next())
        return rs->queryStringValue(QStringLiteral("MVHash"));
    return {};
}

QString MVAddressResolver::title(const MVList& item)
{
    if (item.filename.startsWith(QStringLiteral("%1 -").arg(item.singer)))
        return item.filename;
    return QStringLiteral("%1 - %2").arg(item.singer, item.filename);
}

QString MVAddressResolver::cleanHash(const QString& hash)
{
    QString clean;
    for (const QChar c : hash)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            clean.append(c);
    if (clean != hash)
        qCWarning(lcMVScreens) << "video hash" << hash << "is not a plain name; using" << clean;
    return clean;
}

QString MVAddressResolver::clockText(int minute, int second)
{
    return QStringLiteral("%1:%2").arg(minute, 2, 10, QLatin1Char('0')).arg(second, 2, 10, QLatin1Char('0'));
}

MVAddressResolver::Result MVAddressResolver::resolve(const MVList& item, bool connected, std::stop_token stop)
{
    Result r;
    const QString kept = cleanHash(keptMVHash(item.hash));
    if (!kept.isEmpty()) {
        r.isLocal = true;
        r.mvHash = kept;
        r.keptPath = MXCommonTools::MVFilePath(kept);
        r.address = r.keptPath;
        r.movieLength = int(item.timelength);
        r.timelength = item.timelength;
        return r;
    }
    if (!connected) {
        r.offline = true;
        return r;
    }
    const std::shared_ptr<MVInfo> info = MVProtocol::TrackerMvInfo(item.hash);
    r.mvHash = info ? cleanHash(info->mvhash) : QString();
    if (!info || r.mvHash.isEmpty()) {
        qCWarning(lcMVScreens) << "the video tracker gives no playable file for" << item.hash;
        r.trackerFailed = true;
        return r;
    }
    r.savePath = MXCommonTools::tempMVPath(r.mvHash);
    QDir().mkpath(QFileInfo(r.savePath).absolutePath());
    const double probed = MoviePlayer::probeDuration(info->downurl, stop);
    r.movieLength = probed > 0 ? int(probed) - 1 : 0;
    r.timelength = r.movieLength;
    if (stop.stop_requested())
        return r; // nobody waits for the address any more
    // A video opened during start-up may come before the proxy is bound: it waits a little for
    // the bind, and plays from its origin (uncached) when there is still no proxy.
    if (!MVProxyServer::waitForBind(kBindWaitMs)) {
        qCWarning(lcMVScreens) << "the video proxy is not bound; playing" << r.mvHash << "from its origin";
        r.address = info->downurl;
        r.fromOrigin = true;
        return r;
    }
    const QString answer = MVProxyServer::getProxyURLForMV(info->downurl, r.mvHash, info->filesize, QString(),
                                                           r.savePath, info->filesize + kFreeSpaceMargin);
    // The proxy serves no video whose cache failed (a disk that filled while it cached) for the
    // rest of the run: such a video plays from its origin, uncached, as without a proxy.
    if (answer.isEmpty()) {
        qCWarning(lcMVScreens) << "the video proxy gives no address for" << r.mvHash << "; playing it from its origin";
        r.address = info->downurl;
        r.fromOrigin = true;
        return r;
    }
    // A complete cache comes back as the file's path, anything else is the proxy's address.
    if (!answer.startsWith(QLatin1String("http://")) && !answer.startsWith(QLatin1String("https://")))
        r.isTotal = 1.0;
    r.address = answer;
    return r;
}
