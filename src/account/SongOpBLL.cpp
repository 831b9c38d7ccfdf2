/*
 * Asks about all songs in one request and writes the answer into the song objects as their charge
 * type. An HttpException from ThreeBigHttpDao ends here: it is logged and leaves the answer empty.
 * The list holds shared pointers, so the caller's own songs are changed.
 */
#include "account/SongOpBLL.h"

#include "account/AccountLog.h"
#include "account/ThreeBigHttpDao.h"
#include "account/UserOpBLL.h"
#include "catalogue/CatalogueJson.h"
#include "settings/HttpException.h"

QList<SongInfoPtr> SongOpBLL::checkSongChargeTypeWithUnKnSongs(const QList<SongInfoPtr>& songs) const
{
    QJsonArray answer;
    try {
        answer = ThreeBigHttpDao().checkIsThreeBigMusic(songs, UserOpBLL::shareUserInfo(),
                                                        {{QStringLiteral("UserAgent"), QStringLiteral("DOWN_SONG")}});
    } catch (const HttpException& e) {
        qCWarning(lcAccount) << "charge types not asked:" << e.reason();
    }
    for (const SongInfoPtr& song : songs) {
        // Written first, so a song without a hash or a matching entry ends at 0 and keeps no
        // earlier mark.
        song->setChargeType(0);
        const QString hash = song->strFileHash().toLower();
        if (hash.isEmpty())
            continue;
        for (const QJsonValue& entry : answer) {
            const QJsonObject fields = entry.toObject();
            if (CatalogueJson::text(fields, QStringLiteral("Hash")).toLower() != hash)
                continue;
            if (CatalogueJson::intValue(fields, QStringLiteral("Info")) == 1)
                song->setChargeType(1);
            break;
        }
    }
    return songs;
}
