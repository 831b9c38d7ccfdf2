/*
 * Answers download questions from the configured mode, read anew on each call: mode 2 asks for a
 * logged-in VIP, and mode 3 gives others a daily allowance.
 */
#include "account/VIPStatus.h"

#include "account/VIPFlag.h"
#include "catalogue/CatalogueConfig.h"
#include "library/VipContManager.h"

namespace {

bool loggedInVip()
{
    const auto flag = VIPFlag::CurVIPFlag();
    return flag->isLogin() && flag->isVip();
}

} // namespace

int VIPStatus::vipStatus()
{
    const QString value = CatalogueConfig::configValue(QStringLiteral("vipstatus"));
    // A value that is no number becomes 0.
    return value.isEmpty() ? 1 : value.toInt();
}

bool VIPStatus::isCanDownLoad320()
{
    switch (vipStatus()) {
    case 1: return true;
    case 2: return loggedInVip();
    case 3: return VIPFlag::CurVIPFlag()->isVip() || VipContManager::VipCont() < kFreeDownloadsPerDay;
    default: return false;
    }
}

int VIPStatus::vipDownLoadCount()
{
    const int mode = vipStatus();
    // With 3 downloads counted today 2 are left; the floor of 0 matters because 5 - 6 would give
    // -1, which means unlimited.
    if (mode == 3 && !VIPFlag::CurVIPFlag()->isVip())
        return qMax(0, kFreeDownloadsPerDay - VipContManager::VipCont());
    if (mode == 2 && !loggedInVip())
        return 0;
    return -1;
}

bool VIPStatus::isOutofTheDownCount(int count)
{
    const int mode = vipStatus();
    // With 3 counted, 2 more make 5 and still fit, while 3 more make 6 and do not.
    if (mode == 3 && !VIPFlag::CurVIPFlag()->isVip())
        return count + VipContManager::VipCont() > kFreeDownloadsPerDay;
    if (mode == 2)
        return !loggedInVip();
    return false;
}

void VIPStatus::addTheDownCount(int count) { VipContManager::createList(count); }
