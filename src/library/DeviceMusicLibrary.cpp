#include "library/DeviceMusicLibrary.h"

#include "platform/Singleton.h"

#include "platform/FolderWatch.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QMutex>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>

namespace {

const QString kAssetPrefix = QStringLiteral("ipod-library://item");

QString fromTag(const TagLib::String& s)
{
    return s.isEmpty() ? QString() : QString::fromStdWString(s.toWString());
}

} // namespace

std::shared_ptr<DeviceMusicLibrary> DeviceMusicLibrary::defaultMediaLibrary()
{
    return platform::Singleton<DeviceMusicLibrary>::shared();
}

DeviceMusicLibrary::DeviceMusicLibrary()
    : m_folder(QStandardPaths::writableLocation(QStandardPaths::MusicLocation))
{
    // Lives on the main thread, whichever thread asks first.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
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
    const bool watching = m_watch != nullptr;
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
    if (m_watch)
        return;
    auto watch = std::make_unique<platform::FolderWatch>();
    if (!watch->isValid())
        return;
    watch->watchTree(musicFolder());
    m_watch = std::move(watch);
    m_notifier = std::make_unique<QSocketNotifier>(m_watch->fd(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &DeviceMusicLibrary::readEvents);
}

void DeviceMusicLibrary::endGeneratingLibraryChangeNotifications() { stopWatching(); }

void DeviceMusicLibrary::stopWatching()
{
    m_notifier.reset();
    m_watch.reset();
}

void DeviceMusicLibrary::readEvents()
{
    if (!m_watch)
        return;
    const platform::FolderWatch::Events events = m_watch->drain();
    // A new subfolder is watched as well; its files count as songs of the library.
    if (events.folderAdded)
        m_watch->watchTree(musicFolder());
    if (events.any)
        emit libraryDidChange();
}
