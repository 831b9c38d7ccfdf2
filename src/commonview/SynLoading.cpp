/*
 * Turns each call into one notification on the default centre and keeps no state of its own. The
 * functions differ only in the notification name and in the reason text, and all go through
 * post(), which builds the info map. Nothing here pairs or counts shows and removes, so that is
 * left to the callers.
 */
#include "commonview/SynLoading.h"

#include "platform/NotificationCenter.h"
#include "settings/MXConfigure.h"

#include <QVariantMap>

namespace {

const QString kAdd = QStringLiteral("ADD_NETLOAD_VIEW");
const QString kRemove = QStringLiteral("REMOVE_NETLOAD_VIEW");

// A null reason posts no object.
void post(const QString& name, const char* reason = nullptr)
{
    // Without a reason the map stays empty, so an observer finds no "object" key at all rather
    // than an empty text.
    QVariantMap info;
    if (reason)
        info.insert(QStringLiteral("object"), QString::fromLatin1(reason));
    platform::NotificationCenter::defaultCenter()->post(name, info);
}

} // namespace

void SynLoading::Show()
{
    // Only the show is tied to the region flag; Remove() posts in every region, so a remove can
    // arrive without a show before it.
    if (MXConfigure::ShareConfigure()->chinaUserFlag() == MXConfigure::Inside)
        post(QStringLiteral("ADD_LOADINGWAIT_VIEW"), "false");
}

void SynLoading::Remove() { post(QStringLiteral("REMOVE_LOADINGWAIT_VIEW")); }
void SynLoading::netShow() { post(kAdd); }
void SynLoading::netRemove() { post(kRemove); }
void SynLoading::netRemoveMustBe() { post(kRemove, "mustbe"); }
void SynLoading::netShowMustBe() { post(kAdd, "mustbe"); }
void SynLoading::loginNetShow() { post(kAdd, "login"); }
void SynLoading::loginNetRemove() { post(kRemove, "login"); }
void SynLoading::addShow() { post(kAdd, "add"); }
void SynLoading::addLowShow() { post(kAdd, "addshow"); }
void SynLoading::addRemove() { post(kRemove, "add"); }
void SynLoading::removeShow() { post(kAdd, "remove"); }
void SynLoading::syningNetShow() { post(kAdd, "syning"); }
void SynLoading::syningNetRemove() { post(kRemove, "syning"); }
void SynLoading::manyCachNetShow() { post(kAdd, "manyCaching"); }
void SynLoading::manyCachNetRemove() { post(kRemove, "manyCaching"); }
void SynLoading::manyMusicRemoveAlertShow() { post(kAdd, "manyRemove"); }
void SynLoading::skinChange() { post(kAdd, "skinChange"); }
void SynLoading::manyMusicRemoveAlertHide() { post(kRemove, "manyRemove"); }
