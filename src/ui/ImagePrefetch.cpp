/*
 * Decodes a remembered list of images on a background thread and hands them out on request. One
 * State behind a mutex joins both sides: start() reads the list, opens a round and launches
 * decodeAhead(), which puts its results in ready, where take() moves them out. Meanwhile note()
 * gathers the names asked for, and keep() closes the round and writes them when they differ from
 * the list. take() and note() do nothing before start() or after keep().
 */
#include "ui/ImagePrefetch.h"

#include "platform/AppThreads.h"
#include "platform/FileName.h"
#include "platform/KeptFile.h"
#include "ui/Image.h"
#include "ui/UiLog.h"

#include <QHash>
#include <QSet>

#include <mutex>

namespace ui {

namespace {

constexpr qint64 kMaxListBytes = 16 * 1024;
constexpr int kMaxNameLength = 200;

struct State {
    std::mutex mutex;
    QStringList folders;
    QString listPath;
    QStringList listed;
    QStringList noted;
    bool noting = false;
    int round = 0;                 // a thread of an earlier round stops
    QSet<QString> claimed;         // decoded or being decoded by the thread, or asked for meanwhile
    QHash<QString, QImage> ready;  // decoded ahead, not yet asked for
};

State& state()
{
    static State s;
    return s;
}

QStringList readList(const QString& path)
{
    platform::KeptFile::Found found = platform::KeptFile::Found::Nothing;
    const QByteArray data = platform::KeptFile::readRegular(path, kMaxListBytes, &found);
    QStringList names;
    for (const QByteArray& line : data.split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (name.isEmpty() || name.size() > kMaxNameLength || !platform::FileName::staysInside(name))
            continue;
        if (!names.contains(name))
            names << name;
        // Counts accepted names, so blank, rejected and repeated lines do not use up the limit.
        if (names.size() == ImagePrefetch::kMaxNames)
            break;
    }
    return names;
}

void decodeAhead(const QStringList& folders, const QStringList& names, int round)
{
    State& s = state();
    for (const QString& name : names) {
        {
            // Held for the claim only: the decoding below runs unlocked, so take() and note()
            // never wait for an image.
            std::lock_guard lock(s.mutex);
            if (s.round != round)
                return;
            if (s.claimed.contains(name))
                continue;
            s.claimed.insert(name);
        }
        QImage image = Image::fromFolders(folders, name);
        std::lock_guard lock(s.mutex);
        // The round may have changed during the decoding. If round 1 was decoding when start()
        // made it 2, its image is dropped, since it may come from other folders.
        if (s.round != round)
            return;
        s.ready.insert(name, std::move(image));
    }
}

} // namespace

void ImagePrefetch::start(const QStringList& folders, const QString& listPath)
{
    State& s = state();
    const QStringList names = readList(listPath);
    int round = 0;
    {
        std::lock_guard lock(s.mutex);
        round = ++s.round;
        s.folders = folders;
        s.listPath = listPath;
        s.listed = names;
        s.noted.clear();
        s.claimed.clear();
        s.ready.clear();
        s.noting = true;
    }
    if (names.isEmpty())
        return;
    // Without a thread ready stays empty, so every take() returns false and the callers decode.
    if (!platform::AppThreads::start([folders, names, round] { decodeAhead(folders, names, round); }))
        qCWarning(lcUi) << "the first screen's images are decoded as they are asked for: no thread for them";
}

bool ImagePrefetch::take(const QStringList& folders, const QString& name, QImage* image)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.noting || folders != s.folders)
        return false;
    // A name still being decoded is missed here too: the caller decodes it as well, and the
    // thread's copy waits in ready for another take() or for keep() to drop it.
    auto it = s.ready.find(name);
    if (it == s.ready.end()) {
        // The caller decodes it now; the thread need not.
        s.claimed.insert(name);
        return false;
    }
    *image = std::move(*it);
    s.ready.erase(it);
    return true;
}

void ImagePrefetch::note(const QString& name)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.noting && s.noted.size() < kMaxNames && !s.noted.contains(name))
        s.noted << name;
}

void ImagePrefetch::keep()
{
    State& s = state();
    QStringList noted;
    QString path;
    {
        std::lock_guard lock(s.mutex);
        if (!s.noting)
            return;
        s.noting = false;
        // Stops the thread at its next check, so nothing enters ready after the clear.
        ++s.round;
        s.ready.clear();
        // Order counts: the same names first asked for in another order are written again.
        if (s.noted == s.listed)
            return;
        noted = s.noted;
        path = s.listPath;
    }
    const QByteArray data = noted.join(QLatin1Char('\n')).toUtf8() + '\n';
    // Off the main thread: the list is not worth a wait for a slow disk.
    const bool started = platform::AppThreads::start([path, data] {
        QString error;
        if (!platform::KeptFile::writeUnsynced(path, data, &error))
            qCWarning(lcUi) << "the first screen's images are not listed for the next start:" << error;
    });
    if (!started)
        qCWarning(lcUi) << "the first screen's images are not listed for the next start: the application is ending";
}

} // namespace ui
