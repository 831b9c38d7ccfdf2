/*
 * Asks the user to rate the application after a number of played songs. popScoreWinWhenPlaySong()
 * counts plays and checks the conditions, popScoreWin() shows the alert, and the dismissed alert
 * comes back through alertViewDidDismissWithButtonIndex() to answer(). The answer is kept both in
 * the members, for this run, and in the settings, from which the constructor reads it at the next
 * start.
 */
#include "statistic/ScorePopWin.h"

#include "foundation/StatisticInfo.h"
#include "platform/Clock.h"
#include "platform/Singleton.h"
#include "platform/UrlOpener.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/MXConfigure.h"
#include "statistic/AppCommonInfo.h"
#include "statistic/MXUIAlertView.h"
#include "statistic/StatisticLog.h"
#include "statistic/StatisticMgr.h"

namespace {
double now() { return platform::Clock::shared()->nowSeconds(); }

// The review page of the application in the store; the store id is a setting.
QString reviewUrl()
{
    return QStringLiteral("itms-apps:///WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=")
        + ConfigProtocol::secretText(QStringLiteral("storeAppId"), QString(QLatin1String("")));
}
} // namespace

std::shared_ptr<ScorePopWin> ScorePopWin::scorePopwin() { return platform::Singleton<ScorePopWin>::shared(); }

void ScorePopWin::resetInstance() { platform::Singleton<ScorePopWin>::reset(); }

ScorePopWin::ScorePopWin()
    : m_lastPopScoreWinTime(ConfigProtocol::lastPopScoreWinTime())
    , m_isVerNoPopScoreWin(ConfigProtocol::isVerNoPopScoreWin())
    , m_isVerTodayNoPopScoreWin(ConfigProtocol::isVerTodayNoPopScoreWin())
{
    AppCommonInfo::appCommonInfo();
    setLimitPlayCount();
}

void ScorePopWin::setLimitPlayCount()
{
    const auto config = CdnProtocol::cndprotocol();
    if (!config->CDNConfigPath())
        return;
    // A missing value or one of 0 or less keeps the limit the object already has.
    const int login = config->getValueForKey(QStringLiteral("loginneed")).toInt();
    if (login > 0)
        m_limitSongCountWhenLogin = login;
    const int notLogin = config->getValueForKey(QStringLiteral("nonlogineed")).toInt();
    if (notLogin > 0)
        m_limitSongCountWhenNotLogin = notLogin;
    m_noPopWinClientVersion = config->getValueForKey(QStringLiteral("unpopwin"));
    // This looks for the version anywhere inside the configured text, so one text can name several
    // versions.
    if (!m_noPopWinClientVersion.isNull() && m_noPopWinClientVersion.contains(StatisticInfo::appVersion()))
        m_isNoPopWin = true;
}

bool ScorePopWin::isPopWinMoreThanOneDay() const { return now() - m_lastPopScoreWinTime > 86400; }

bool ScorePopWin::isMoreThanThreeDataAfterFirstStart() const
{
    // 259200 seconds are three days of 86400.
    return now() - AppCommonInfo::appCommonInfo()->firstStartTime() > 259200;
}

void ScorePopWin::popScoreWinWhenPlaySong()
{
    if (m_isNoPopWin || MXConfigure::ShareConfigure()->chinaUserFlag() != 1 || m_isVerNoPopScoreWin)
        return;
    ++m_songPlayCount;
    // After "later" the count is held at 0 for a day, so counting starts afresh when the day is
    // over. The flag stays set, but then no longer blocks.
    if (m_isVerTodayNoPopScoreWin && !isPopWinMoreThanOneDay()) {
        m_songPlayCount = 0;
        return;
    }
    const auto info = AppCommonInfo::appCommonInfo();
    // With limits of 20 and 40, a logged-in user is asked at the 20th song; one who is not logged
    // in counts on and is asked at the 40th. A fresh install in its first three days starts again
    // from 0 at the 20th.
    if (m_songPlayCount == m_limitSongCountWhenLogin) {
        if (!info->isCoverInstall() && !isMoreThanThreeDataAfterFirstStart()) {
            m_songPlayCount = 0;
            return;
        }
        if (info->isUserLogin())
            popScoreWin();
    } else if (m_songPlayCount == m_limitSongCountWhenNotLogin) {
        popScoreWin();
    }
}

bool ScorePopWin::popScoreWin()
{
    ++m_shownCount;
    auto* alert = new MXUIAlertView(
        QStringLiteral("点评一下"),
        QStringLiteral("真诚邀请您为<<Mubix音乐>>评级，\n您的5颗星和反馈是\n我们成长和改进的动力\n\n亲～给好评哦！"), this,
        QStringLiteral("不再提醒"), {QStringLiteral("现在就给好评"), QStringLiteral("下次再说")});
    if (alert->show())
        return true;
    // An alert that could not be shown is freed here, and the count is left as it is because no
    // answer will follow.
    delete alert;
    return false;
}

// Maps button to choice: 1 (rate now) gives 0, 0 (don't remind again) gives 1, 2 (next time) stays
// 2, and any other index gives -1.
void ScorePopWin::alertViewDidDismissWithButtonIndex(ui::AlertView*, int index)
{
    // The cancel button is 0, the other buttons follow.
    answer(index == 1 ? 0 : index == 0 ? 1 : index == 2 ? 2 : -1);
}

void ScorePopWin::answer(int choice)
{
    int result = 0;
    if (choice == 0) {
        if (!platform::UrlOpener::open(reviewUrl()))
            qCInfo(lcStatistic) << "the store's review page cannot be opened here";
        // Set even when the page could not be opened, so the user is not asked again.
        m_isVerNoPopScoreWin = true;
        ConfigProtocol::setVerNoPopScoreWin(true);
    } else if (choice == 1) {
        m_isVerNoPopScoreWin = true;
        ConfigProtocol::setVerNoPopScoreWin(true);
        result = 1;
    } else if (choice == 2) {
        m_isVerTodayNoPopScoreWin = true;
        ConfigProtocol::setVerTodayNoPopScoreWin(true);
        result = 2;
    }
    // Runs for every choice, -1 included: the count restarts, and the time saved here is what the
    // one-day pause is measured from.
    m_songPlayCount = 0;
    m_lastPopScoreWinTime = now();
    ConfigProtocol::setLastPopScoreWinTime(m_lastPopScoreWinTime);
    StatisticMgr::statisticMgr()->sendPopWinStati(result);
}
