#include "platform/PluginPath.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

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

QObject* loadPlugin(const char* file, const char* what, const char* without)
{
    const QString path = pluginPath(file);
    if (path.isEmpty()) {
        qCWarning(lcPlatform, "no %s plugin beside the executable; %s", what, without);
        return nullptr;
    }
    auto* loader = new QPluginLoader(path);
    QObject* instance = loader->instance();
    if (!instance)
        qCWarning(lcPlatform, "the %s plugin did not load: %s; %s", what, qPrintable(loader->errorString()), without);
    return instance;
}

} // namespace platform
