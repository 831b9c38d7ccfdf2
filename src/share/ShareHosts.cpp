/*
 * Finds the base address of each outside service: the configured host if there is one, else a
 * default under the service host. Nothing is cached here, so each call looks the setting up again.
 */
#include "share/ShareHosts.h"

#include "foundation/OAURLEncodingAdditions.h"
#include "settings/ConfigProtocol.h"
#include "settings/ServiceHost.h"

namespace {

QString setting(const QString& key, const QString& fallback)
{
    const QString value = ConfigProtocol::LoadConfigValues().value(key).toString();
    // An empty setting counts as absent: with "qqHost" empty, qq() gives the service host's "/qq".
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString ShareHosts::pushService() { return setting(QStringLiteral("pushServiceHost"), ServiceHost::baseUrl()); }

QString ShareHosts::weibo() { return setting(QStringLiteral("weiboHost"), ServiceHost::url(QStringLiteral("/weibo"))); }

QString ShareHosts::qq() { return setting(QStringLiteral("qqHost"), ServiceHost::url(QStringLiteral("/qq"))); }

QString ShareHosts::webSite() { return setting(QStringLiteral("webSiteHost"), ServiceHost::baseUrl()); }

QString ShareHosts::escaped(const QString& text) { return OAURLEncodingAdditions::URLEncodedString(text); }
