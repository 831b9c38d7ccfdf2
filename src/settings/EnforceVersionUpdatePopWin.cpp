/*
 * Runs the forced-update check as a chain of steps, each started by the one before it. The version
 * request reports to requestFinished on the main thread, checkDocument then reads the
 * configuration document on a worker, and a call back to the main thread stores the texts and
 * raises the alert. Closing that alert raises a new one. Two guards stop repeated checks:
 * m_isGetConfigVer belongs to the instance and covers the request under way, while the static
 * s_isForceChecked outlives the instance until reset clears it.
 */
#include "settings/EnforceVersionUpdatePopWin.h"

#include "foundation/JsonReply.h"
#include "platform/MainThread.h"
#include "settings/CDNXMLParser.h"
#include "settings/CdnProtocol.h"
#include "settings/HttpRequest.h"
#include "settings/OperationQueue.h"
#include "settings/ServiceEnvironment.h"
#include "settings/VersionUpdatePopWin.h"
#include "ui/AlertView.h"

#include <QJsonObject>

#include <optional>

std::atomic<bool> EnforceVersionUpdatePopWin::s_isForceUpdateVersion{false};
// Atomic because checkDocument sets it on a worker while popEnforceVersionUpdateWin may be reading
// it.
std::atomic<bool> EnforceVersionUpdatePopWin::s_isForceChecked{false};

using EnforceUpdatePopWinInstance = platform::SharedInstance<EnforceVersionUpdatePopWin, EnforceVersionUpdatePopWin>;

std::shared_ptr<EnforceVersionUpdatePopWin> EnforceVersionUpdatePopWin::enforceVersionUpdatePopWin()
{
    return EnforceUpdatePopWinInstance::get();
}

void EnforceVersionUpdatePopWin::reset()
{
    EnforceUpdatePopWinInstance::set(nullptr);
    s_isForceUpdateVersion = false;
    s_isForceChecked = false;
}

EnforceVersionUpdatePopWin::~EnforceVersionUpdatePopWin()
{
    // The alert holds a plain pointer to this object as its delegate and may outlive it, so the
    // pointer is cleared here.
    if (m_curAlertView)
        m_curAlertView->setDelegate(nullptr);
}

void EnforceVersionUpdatePopWin::popEnforceVersionUpdateWin()
{
    // Testing and setting m_isGetConfigVer must be one step: without the lock, two callers could
    // both find it false and both send a request.
    std::lock_guard lock(m_lock);
    if (s_isForceChecked || !ServiceEnvironment::instance()->isNetConnected())
        return;
    if (m_isGetConfigVer)
        return;
    m_isGetConfigVer = true;
    auto request = HttpRequest::create(CdnProtocol::versionUrl());
    request->SetMXUserAgent(QStringLiteral("Statistics"));
    // The same bound that requestFinished gives to readObject, so an oversized reply ends in
    // requestFailed, which lets a later job ask again.
    request->setMaxResponseBytes(JsonReply::kSmall.bytes);
    // Weak, so that a request still under way does not keep this object alive; a report arriving
    // after its end does nothing.
    const std::weak_ptr<EnforceVersionUpdatePopWin> weak = shared_from_this();
    request->setCompletionHandler([weak](HttpRequest& r) {
        if (auto self = weak.lock())
            self->requestFinished(r);
    });
    request->setFailedHandler([weak](HttpRequest& r) {
        if (auto self = weak.lock())
            self->requestFailed(r);
    });
    request->startAsynchronous();
}

void EnforceVersionUpdatePopWin::requestFinished(HttpRequest& request)
{
    // An unreadable reply becomes an empty object, whose status reads as 0 and so takes the retry
    // branch below.
    const QJsonObject reply =
        JsonReply::readObject(request.responseData(), JsonReply::kSmall, "configuration version reply")
            .value_or(QJsonObject());
    if (request.responseStatusCode() != 200 || reply.value(QStringLiteral("status")).toVariant().toInt() != 1) {
        m_isGetConfigVer = false; // a later job asks again
        return;
    }
    checkDocument(reply.value(QStringLiteral("configver")).toVariant().toInt());
}

// A refusal by the region rule also arrives here, since it completes the request as failed.
void EnforceVersionUpdatePopWin::requestFailed(HttpRequest&) { m_isGetConfigVer = false; }

// The shared configuration and its cached file are left alone: only the switch is read. A failed
// download keeps isGetConfigVer set, so this run asks no more.
void EnforceVersionUpdatePopWin::checkDocument(int version)
{
    const std::weak_ptr<EnforceVersionUpdatePopWin> weak = shared_from_this();
    OperationQueue::dispatchGlobal([weak, version] {
        const QByteArray data = CdnProtocol::requestDocument(version, QStringLiteral("Config"));
        if (data.isNull())
            return;
        const auto parser = CDNXMLParser::initWithData(data);
        if (!parser)
            return;
        const CdnTable& table = parser->allUrlDict();
        if (table.isEmpty() || !CdnProtocol::isValid(table) || !table.contains(QStringLiteral("iforce")))
            return;
        // Set before the value is compared: a document with "iforce" 0 settles the question for
        // this run just as one with 1 does.
        s_isForceChecked = true;
        if (table.value(QStringLiteral("iforce")).var.toInt() != 1)
            return;
        // A missing key gives no value, which leaves the member as it was, instead of an empty
        // text that would overwrite it.
        const auto text = [&](const char* key) {
            const auto it = table.constFind(QLatin1String(key));
            return it == table.cend() ? std::optional<QString>() : std::optional<QString>(it->var);
        };
        // The texts are copied into the call because the table belongs to the parser, which ends
        // with the worker's job.
        platform::performOnMain(
            [weak, shortened = text("iversionshortened"), content = text("iupdatecontent")] {
                auto self = weak.lock();
                if (!self)
                    return;
                if (shortened)
                    self->m_versionShortened = *shortened;
                if (content)
                    self->m_content = *content;
                self->showForceUpdateVersion();
            },
            false);
    });
}

void EnforceVersionUpdatePopWin::showForceUpdateVersion()
{
    // Set before the texts are tested, so it holds even when a null text means no alert is raised.
    s_isForceUpdateVersion = true;
    if (!m_versionShortened.isNull() && !m_content.isNull())
        popVersionUpdateWinWithTitle(VersionUpdatePopWin::titleFor(m_versionShortened), m_content);
}

bool EnforceVersionUpdatePopWin::popVersionUpdateWinWithTitle(const QString& title, const QString& message)
{
    auto* alert = new ui::AlertView(title, message, this, VersionUpdatePopWin::kUpgradeNow);
    // An alert that could not be shown is deleted here, and m_curAlertView keeps its earlier
    // value.
    if (!alert->show()) {
        delete alert;
        return false;
    }
    m_curAlertView = alert;
    return true;
}

// The alert cannot be got rid of: it comes back at once, and the download page opens.
void EnforceVersionUpdatePopWin::alertViewDidDismissWithButtonIndex(ui::AlertView* alert, int)
{
    popVersionUpdateWinWithTitle(alert->title(), alert->message());
    VersionUpdatePopWin::openDownloadPage();
}

ui::AlertView* EnforceVersionUpdatePopWin::curAlertView() const { return m_curAlertView.data(); }
