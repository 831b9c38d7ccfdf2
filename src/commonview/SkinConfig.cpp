#include "commonview/SkinConfig.h"

#include "commonview/SkinInfo.h"
#include "commonview/SkinManager.h"
#include "commonview/SkinResources.h"
#include "platform/AppHome.h"
#include "platform/KeptFile.h"
#include "platform/PropertyList.h"
#include "settings/ConfigProtocol.h"

#include <QDir>
#include <QFile>

#include <optional>

const QString SkinConfig::kDefaultSkinName = QStringLiteral("经典蓝色");

namespace {

const QString kConfigFile = QStringLiteral("skinconfig.plist");
const QString kSkinListFile = QStringLiteral("Skin_0001.plist");
const QString kOldSkinListFile = QStringLiteral("Skin_0000.plist");
const QString kCurSkinKey = QStringLiteral("curskin");
const QString kOldPinkName = QStringLiteral("粉色心情");
const QString kPinkName = QStringLiteral("优雅粉色");

QString documentsFile(const QString& name) { return platform::AppHome::documentsPath() + u'/' + name; }

// The documents copy of a bundle file, made on first use.
QString preparedDocumentsFile(const QString& name)
{
    const QString path = documentsFile(name);
    if (!QFile::exists(path)) {
        const QString bundled = SkinResources::bundleFile(name);
        if (!bundled.isEmpty()) {
            QDir().mkpath(platform::AppHome::documentsPath());
            platform::KeptFile::copy(bundled, path);
        }
    }
    return path;
}

std::optional<QVariantMap> readDictionary(const QString& path)
{
    const QVariant value = platform::PropertyList::readSettings(path);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

// The skin settings, as the other settings files are read: a damaged file is set aside by its
// read, and the bundle's copy takes its place.
std::optional<QVariantMap> readConfig()
{
    if (std::optional<QVariantMap> config = readDictionary(SkinConfig::CurSkinPath()))
        return config;
    return readDictionary(SkinConfig::CurSkinPath());
}

// The stored name, null when the file cannot be read or holds no name text.
QString storedName()
{
    const std::optional<QVariantMap> config = readConfig();
    if (!config)
        return {};
    const QVariant name = config->value(kCurSkinKey);
    return name.typeId() == QMetaType::QString ? name.toString() : QString();
}

} // namespace

QString SkinConfig::CurSkinPath() { return preparedDocumentsFile(kConfigFile); }

QString SkinConfig::CurSkinName()
{
    QString name = storedName();
    if (name == kOldPinkName) {
        SaveCurSkinName(kPinkName);
        name = storedName();
    }
    return name.isNull() ? kDefaultSkinName : name;
}

bool SkinConfig::SaveCurSkinName(const QString& name)
{
    std::optional<QVariantMap> config = readConfig();
    if (!config)
        return false;
    config->insert(kCurSkinKey, name);
    return platform::PropertyList::write(CurSkinPath(), *config);
}

bool SkinConfig::SaveSkinConfig(const QVariantMap& config)
{
    return platform::PropertyList::write(ConfigProtocol::getSkinConfigPath(), config);
}

void SkinConfig::ReSkinConfigPath()
{
    for (const QString& file : {kSkinListFile, kOldSkinListFile}) {
        const QString path = documentsFile(file);
        if (!QFile::exists(path))
            continue;
        const SkinInfoPtr skin = SkinManager::curSkinInfo(path);
        QFile::remove(path);
        // A file without a skin in use leaves the current name as it is.
        if (!skin || skin->name.isNull())
            continue;
        SaveCurSkinName(skin->name == kOldPinkName ? kPinkName : skin->name);
    }
}
