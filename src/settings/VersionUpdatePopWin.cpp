/*
 * Decides from the server configuration whether to offer an update, shows the alert and acts on
 * the answer. The check compares both versions as integers and keeps its reminder count in the
 * settings, next to the pair of versions it belongs to. The alert calls back into this object,
 * which opens the download page or notes a refusal and then runs the report hook.
 */
#include "settings/VersionUpdatePopWin.h"

#include "foundation/StatisticInfo.h"
#include "platform/UrlOpener.h"
#include "settings/CdnProtocol.h"
#include "settings/ConfigProtocol.h"
#include "settings/EnforceVersionUpdatePopWin.h"
#include "settings/ServiceEnvironment.h"
#include "settings/ServiceHost.h"
#include "ui/AlertView.h"

namespace {
using Instance = platform::SharedInstance<VersionUpdatePopWin, VersionUpdatePopWin>;
std::function<void(bool)> g_reportHook;
} // namespace

std::shared_ptr<VersionUpdatePopWin> VersionUpdatePopWin::versionUpdatePopWin() { return Instance::get(); }

void VersionUpdatePopWin::reset() { Instance::set(nullptr); }

void VersionUpdatePopWin::setReportHook(std::function<void(bool)> hook) { g_reportHook = std::move(hook); }

VersionUpdatePopWin::~VersionUpdatePopWin()
{
    // The alert may outlive the prompt (tests); it must not call back into it.
    if (m_alert)
        m_alert->setDelegate(nullptr);
}

QString VersionUpdatePopWin::configured(const QString& key)
{
    const auto config = CdnProtocol::cndprotocol();
    return config->CDNConfigPath() ? config->getValueForKey(key) : QString();
}

QString VersionUpdatePopWin::titleFor(const QString& versionShortened)
{
    return QStringLiteral("Mubix音乐（V-%1)").arg(versionShortened);
}

QString VersionUpdatePopWin::downloadPage() { return downloadPage(StatisticInfo::channelFlag()); }

QString VersionUpdatePopWin::downloadPage(const QString& channel)
{
    // A channel that is not a number converts to 0 and so takes the general download page below.
    if (channel.toInt() == kStoreChannel) {
        const QString page = configured(QStringLiteral("idownloadurl"));
        return page.isEmpty() ? ServiceHost::url(QString::fromLatin1(kStorePagePath)) : page;
    }
    QString page = configured(QStringLiteral("ijailbreakurl"));
    if (page.isEmpty())
        page = ServiceHost::url(QString::fromLatin1(kDownloadPagePath));
    // The version is joined with "&", so the page address must already carry a query, as the
    // built-in path does with "?plat=1". The store page above gets no version.
    return QStringLiteral("%1&ver=%2").arg(page, StatisticInfo::appVersion());
}

void VersionUpdatePopWin::openDownloadPage() { platform::UrlOpener::open(downloadPage()); }

void VersionUpdatePopWin::popVersionUpdateWin()
{
    if (!ServiceEnvironment::instance()->isNetConnected())
        return;
    const auto config = CdnProtocol::cndprotocol();
    if (!config->CDNConfigPath())
        return;
    // A missing or non-numeric value becomes 0, which is not above any positive application
    // version, so no prompt follows.
    const int server = config->getValueForKey(QStringLiteral("isoftversion")).toInt();
    const int app = StatisticInfo::appVersion().toInt();
    if (server == app) {
        ConfigProtocol::setVersionUpdateReminCount(0);
        return;
    }
    if (app >= server)
        return;
    // The count belongs to one pair of versions: a change of either starts it again.
    if (ConfigProtocol::getCurrentVersion() != app) {
        ConfigProtocol::setVersionUpdateReminCount(0);
        ConfigProtocol::setCurrentVersion(app);
    }
    if (ConfigProtocol::getServerVersion() != server) {
        ConfigProtocol::setVersionUpdateReminCount(0);
        ConfigProtocol::setServerVersion(server);
    }
    // Counts 0 and 1 let the prompt through and 2 ends it. With application 100 and server 110 it
    // shows twice; when the server moves to 120 the count is back at 0.
    const int count = ConfigProtocol::getVersionUpdateReminCount();
    if (count > 1)
        return;
    // A version under the forced prompt returns before the count is raised, so it uses up no
    // reminder.
    if (EnforceVersionUpdatePopWin::isForceUpdateVersion())
        return;
    // Only an alert that was really shown counts as a reminder.
    if (popVersionUpdateWinWithTitle(titleFor(config->getValueForKey(QStringLiteral("iversionshortened"))),
                                     config->getValueForKey(QStringLiteral("iupdatecontent"))))
        ConfigProtocol::setVersionUpdateReminCount(count + 1);
}

bool VersionUpdatePopWin::popVersionUpdateWinWithTitle(const QString& title, const QString& message)
{
    auto* alert = new ui::AlertView(title, message, this, kUpgradeNow, {kRemindLater});
    // An alert that could not be shown is still ours to delete. Once shown it is only watched
    // through the QPointer, which turns null when the alert is destroyed.
    if (!alert->show()) {
        delete alert;
        return false;
    }
    m_alert = alert;
    return true;
}

void VersionUpdatePopWin::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int index)
{
    bool refused = false;
    // The upgrade button sits in the alert's cancel position, so the "cancel" index is the one
    // that accepts.
    if (index == alert->cancelButtonIndex())
        openDownloadPage();
    else
        refused = index == alert->firstOtherButtonIndex();
    if (g_reportHook)
        g_reportHook(refused);
}
