#include "platform/PluginPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

} // namespace platform
