/*
 * Holds facts about the running application for the whole process: its version, the time of its
 * first start and whether a user is logged in. The first two are read once at construction, while
 * the login flag follows the login and logout notifications.
 */
#include "statistic/AppCommonInfo.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "settings/ConfigProtocol.h"

std::shared_ptr<AppCommonInfo> AppCommonInfo::appCommonInfo() { return platform::Singleton<AppCommonInfo>::shared(); }

void AppCommonInfo::resetInstance() { platform::Singleton<AppCommonInfo>::reset(); }

AppCommonInfo::AppCommonInfo()
{
    m_nowVersion = ConfigProtocol::nowVersion();
    m_firstStartTime = ConfigProtocol::firstStartTime();
    // Zero stands for no stored first start; the current time is then saved, so later runs read
    // the same value.
    if (m_firstStartTime == 0) {
        m_firstStartTime = platform::Clock::shared()->nowSeconds();
        ConfigProtocol::setFirstStartTime(m_firstStartTime);
    }
    const auto center = platform::NotificationCenter::defaultCenter();
    center->addObserver(QStringLiteral("user_login"), this, [this](const QString&, const QVariantMap&) { m_isUserLogin = true; });
    center->addObserver(QStringLiteral("user_login_out"), this,
                        [this](const QString&, const QVariantMap&) { m_isUserLogin = false; });
}

// The handlers capture this object's pointer, so they must be removed before it goes, or a later
// login notification would write to freed memory.
AppCommonInfo::~AppCommonInfo() { platform::NotificationCenter::defaultCenter()->removeObserver(this); }

bool AppCommonInfo::isCoverInstall() const { return m_nowVersion != 3920; }
