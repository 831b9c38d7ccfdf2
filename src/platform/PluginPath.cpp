#include "platform/PluginPath.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPluginLoader>

#include <memory>
#include <vector>

namespace platform {

QString pluginPath(const char* file)
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int level = 0; level < 4; ++level) {
        const QString candidate = dir.filePath(QStringLiteral("plugins/") + QLatin1String(file));
        if (QFileInfo(candidate).isFile())
            return candidate;
        if (!dir.cdUp())
            break;
    }
    return {};
}

namespace {

// The loaders of every plugin loaded, held until the process ends and never destroyed (a static
// container would go with the static objects, while what was made from a plugin still lives):
// what is kept here is in use, not leaked.
QPluginLoader* keptLoader(const QString& path)
{
    static QMutex lock;
    static auto* const kept = new std::vector<std::unique_ptr<QPluginLoader>>;
    QMutexLocker hold(&lock);
    return kept->emplace_back(std::make_unique<QPluginLoader>(path)).get();
}

} // namespace

QObject* loadPlugin(const char* file, const char* what, const char* without)
{
    const QString path = pluginPath(file);
    if (path.isEmpty()) {
        qCWarning(lcPlatform, "no %s plugin beside the executable; %s", what, without);
        return nullptr;
    }
    QPluginLoader* loader = keptLoader(path);
    QObject* instance = loader->instance();
    if (!instance)
        qCWarning(lcPlatform, "the %s plugin did not load: %s; %s", what, qPrintable(loader->errorString()), without);
    return instance;
}

} // namespace platform
