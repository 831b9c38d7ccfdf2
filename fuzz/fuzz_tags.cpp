// Tags and audio properties of a file (TagLib): the first byte picks the file kind by its
// suffix, the rest is the file.
#include "foundation/MXCommonTools.h"

#include <QFile>
#include <QTemporaryDir>

#include <iterator>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kSuffixes[] = {"mp3", "m4a", "flac", "ogg", "wav", "wma", "aac", "mp4", "ape", "opus"};
    const QString path =
        folder().filePath(QStringLiteral("song.") + QLatin1String(kSuffixes[data[0] % std::size(kSuffixes)]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    MXCommonTools::id3Info(path);
    return 0;
}
