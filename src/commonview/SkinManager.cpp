/*
 * Loads skin lists from property lists, keeps them in two caches under one mutex, and picks the
 * current skin: by the name SkinConfig stores for the bundle's list, by the `isuse` flag for a
 * legacy file. Callers receive a copy of the list, but the records in it are shared.
 */
#include "commonview/SkinManager.h"

#include "commonview/SkinConfig.h"
#include "commonview/SkinResources.h"
#include "foundation/fileengine.h"
#include "platform/PropertyList.h"

#include <QMutex>

#include <optional>

namespace {

QMutex g_mutex;
// No value means not yet read; an empty list is a finished read that found nothing and is not
// repeated.
std::optional<QList<SkinInfoPtr>> g_bundleSkins;
QList<SkinInfoPtr> g_legacySkins;

QList<SkinInfoPtr> readSkins(const QString& path, SkinInfo::Format format)
{
    QList<SkinInfoPtr> skins;
    if (path.isEmpty())
        return skins;
    const QVariantMap list = platform::PropertyList::read(path).toMap();
    for (const QVariant& skin : list)
        skins.append(SkinInfo::fromDictionary(skin.toMap(), format));
    return skins;
}

} // namespace

QList<SkinInfoPtr> SkinManager::allSkinInfos()
{
    QMutexLocker lock(&g_mutex);
    if (!g_bundleSkins)
        g_bundleSkins =
            readSkins(SkinResources::bundleFile(QStringLiteral("Skin_0001.plist")), SkinInfo::Format::Current);
    return *g_bundleSkins;
}

SkinInfoPtr SkinManager::curSkinInfo()
{
    const QList<SkinInfoPtr> skins = allSkinInfos();
    // Returns before the name is asked for, as CurSkinName reads the settings file and may create
    // or rewrite it.
    if (skins.isEmpty())
        return nullptr;
    const QString name = SkinConfig::CurSkinName();
    for (const SkinInfoPtr& skin : skins) {
        if (skin->name == name)
            return skin;
    }
    return nullptr;
}

QList<SkinInfoPtr> SkinManager::allSkinInfos(const QString& path)
{
    QMutexLocker lock(&g_mutex);
    // An empty result does not count as loaded here, so the next call reads the path it is given.
    if (g_legacySkins.isEmpty())
        g_legacySkins = readSkins(path, SkinInfo::Format::Legacy);
    return g_legacySkins;
}

SkinInfoPtr SkinManager::curSkinInfo(const QString& path)
{
    for (const SkinInfoPtr& skin : allSkinInfos(path)) {
        if (skin->isuse)
            return skin;
    }
    return nullptr;
}

bool SkinManager::SaveSkin(const SkinInfoPtr& skin) { return skin && SkinConfig::SaveCurSkinName(skin->name); }

void SkinManager::installCurrentSkinNameSource()
{
    fileengine::setCurSkinNameSource([] {
        const SkinInfoPtr skin = curSkinInfo();
        return skin ? skin->name : QString();
    });
}

void SkinManager::reset()
{
    QMutexLocker lock(&g_mutex);
    g_bundleSkins.reset();
    g_legacySkins.clear();
}
