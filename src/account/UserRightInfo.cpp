/*
 * Fills the account's rights from two built-in tables keyed by VIP type and decides which quality
 * levels may be downloaded. Types 0 to 4 are known, and any other gets fallback values. Each table
 * sets its own listening and download fields, then calls setSharedDefaults for the rest.
 */
#include "account/UserRightInfo.h"

namespace {

constexpr quint32 kSqLevel = 4;

QString vipName(qint32 type)
{
    switch (type) {
    case 0: return QStringLiteral("免费用户");
    case 1: return QStringLiteral("钻石VIP");
    case 2: return QStringLiteral("赠送钻石VIP");
    case 3: return QStringLiteral("黄金VIP");
    case 4: return QStringLiteral("赠送黄金VIP");
    default: return QStringLiteral("（信息异常，请重新登录）");
    }
}

bool known(qint32 type) { return type >= 0 && type <= 4; }

} // namespace

UserRightInfo::UserRightInfo() { setDefaultRightWithVipType(65530); }

void UserRightInfo::setDefaultRightWithVipType(qint32 type)
{
    setFreeDefaultRightWithVipType(type);
    // Needed for known types, whose flag the table leaves as it was.
    isFromNet = false;
}

void UserRightInfo::setFreeDefaultRightWithVipType(qint32 type)
{
    canListenSQ = known(type) && type != 0;
    // An unknown type still gets levels 1 and 2.
    maxDownloadQuality = known(type) ? 4 : 2;
    canDownloadSQ = known(type);
    needAskToServerForDown = false;
    restDownloadCount = totalDownloadCount = -1;
    setSharedDefaults(type);
}

void UserRightInfo::setSharedDefaults(qint32 type)
{
    maxListenQuality = 3;
    needAskToServerForListen = false;
    canOfflinePlay = true;
    canPlayAndSave = true;
    totalCacheCount = 30;
    vipTypeName = vipName(type);
    if (!known(type))
        isFromNet = false;
}

void UserRightInfo::setNoFreeDefaultRightWithVipType(qint32 type)
{
    const bool diamond = type == 1 || type == 2;
    const bool gold = type == 3 || type == 4;
    canListenSQ = diamond;
    // Types 1 and 2 get all levels without limit, 3 and 4 get up to level 3 with 150 downloads and
    // must ask the server; the rest get 0, which makes mayDownloadQuality refuse every level.
    maxDownloadQuality = diamond ? 4 : gold ? 3 : 0;
    canDownloadSQ = diamond;
    needAskToServerForDown = gold;
    restDownloadCount = totalDownloadCount = diamond ? -1 : gold ? 150 : 0;
    setSharedDefaults(type);
}

bool UserRightInfo::mayDownloadQuality(quint32 level) const
{
    if (level == 0 || level > maxDownloadQuality)
        return false;
    // Level 4 needs its own flag as well: a maximum of 4 with canDownloadSQ off still allows 1 to
    // 3 but not 4.
    return level != kSqLevel || canDownloadSQ;
}

bool UserRightInfo::mayDownloadFileKind(int kind) const
{
    // The file kinds number the same levels.
    return kind >= 1 && kind <= 3 && mayDownloadQuality(quint32(kind));
}

QString UserRightInfo::description() const
{
    // The name is filled in last, so a percent sign with a digit inside it cannot be taken for a
    // later placeholder.
    return QStringLiteral("maxListenQuality:%1;canListenSQ:%2;maxDownloadQuality:%3;canDownloadSQ:%4;"
                          "needAskToServerForListen:%5;needAskToServerForDown:%6;restDownloadCount:%7;"
                          "totalDownloadCount:%8;canOfflinePlay:%9;canPlayAndSave:%10;totalCacheCount:%11;"
                          "vipTypeName:%12;")
        .arg(maxListenQuality)
        .arg(int(canListenSQ))
        .arg(maxDownloadQuality)
        .arg(int(canDownloadSQ))
        .arg(int(needAskToServerForListen))
        .arg(int(needAskToServerForDown))
        .arg(restDownloadCount)
        .arg(totalDownloadCount)
        .arg(int(canOfflinePlay))
        .arg(int(canPlayAndSave))
        .arg(totalCacheCount)
        .arg(vipTypeName);
}
