#include "library/DeviceMusicLibrary.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QMutex>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

namespace {

const QString kAssetPrefix = QStringLiteral("ipod-library://item");
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB;

QString fromTag(const TagLib::String& s)
{
    return s.isEmpty() ? QString() : QString::fromStdWString(s.toWString());
}

} // namespace

DeviceMusicLibrary& DeviceMusicLibrary::defaultMediaLibrary()
{
    static DeviceMusicLibrary* library = [] {
        auto* l = new DeviceMusicLibrary; // lives for the whole process
        if (QCoreApplication::instance())
            l->moveToThread(QCoreApplication::instance()->thread());
        return l;
    }();
    return *library;
}

DeviceMusicLibrary::DeviceMusicLibrary()
    : m_folder(QStandardPaths::writableLocation(QStandardPaths::MusicLocation))
{
}

DeviceMusicLibrary::~DeviceMusicLibrary()
{
    stopWatching();
}

QString DeviceMusicLibrary::musicFolder() const
{
    QMutexLocker l(&m_mutex);
    return m_folder;
}

void DeviceMusicLibrary::setMusicFolder(const QString& path)
{
    const bool watching = m_inotify >= 0;
    stopWatching();
    {
        QMutexLocker l(&m_mutex);
        m_folder = path;
    }
    if (watching)
        beginGeneratingLibraryChangeNotifications();
}

QString DeviceMusicLibrary::assetURLForPath(const QString& path) { return kAssetPrefix + path; }

QString DeviceMusicLibrary::filePathForAssetURL(const QString& url)
{
    return url.startsWith(kAssetPrefix) ? url.mid(kAssetPrefix.size()) : QString();
}

QList<DeviceMusicLibrary::Item> DeviceMusicLibrary::songsQuery() const
{
    QStringList files;
    QDirIterator it(musicFolder(), QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());

    QList<Item> items;
    for (const QString& path : std::as_const(files)) {
        TagLib::FileRef ref(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Fast);
        if (ref.isNull() || !ref.audioProperties())
            continue; // not a song
        Item item;
        if (TagLib::Tag* tag = ref.tag()) {
            item.title = fromTag(tag->title());
            item.artist = fromTag(tag->artist());
            item.albumTitle = fromTag(tag->album());
        }
        if (item.title.isEmpty())
            item.title = QFileInfo(path).completeBaseName();
        item.playbackDuration = ref.audioProperties()->lengthInMilliseconds() / 1000.0;
        item.assetURL = assetURLForPath(path);
        items.append(item);
    }
    return items;
}

int DeviceMusicLibrary::songCount() const { return int(songsQuery().size()); }

void DeviceMusicLibrary::beginGeneratingLibraryChangeNotifications()
{
    if (m_inotify >= 0)
        return;
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return;
    watchTree(musicFolder());
    m_notifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &DeviceMusicLibrary::readEvents);
}

void DeviceMusicLibrary::endGeneratingLibraryChangeNotifications() { stopWatching(); }

void DeviceMusicLibrary::stopWatching()
{
    m_notifier.reset();
    if (m_inotify >= 0)
        ::close(m_inotify);
    m_inotify = -1;
}

void DeviceMusicLibrary::watchTree(const QString& folder)
{
    if (folder.isEmpty())
        return;
    inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), kWatchedEvents);
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        inotify_add_watch(m_inotify, QFile::encodeName(it.next()).constData(), kWatchedEvents);
}

void DeviceMusicLibrary::readEvents()
{
    alignas(inotify_event) char buffer[8192];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        changed = true;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // A new subfolder is watched as well; its files count as songs of the library.
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)))
                watchTree(musicFolder());
            p += sizeof(inotify_event) + event->len;
        }
    }
    if (changed)
        emit libraryDidChange();
}
