#include "library/DeviceMusicLibrary.h"

#include "library/LibraryLog.h"
#include "library/TagText.h"
#include "platform/Singleton.h"

#include "platform/FolderWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <taglib/fileref.h>
#include <taglib/tfilestream.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/tag.h>
#include <taglib/xingheader.h>

#include <algorithm>
#include <filesystem>

namespace {

const QString kAssetPrefix = QStringLiteral("ipod-library://item");

// The readable files of the folder and its subfolders, hidden ones too (a song saved as "..mp3"
// is the user's as much as any other), but not those of hidden folders (a trash, a player's
// cache). The walk reads the names' bytes: Qt's own leaves out, without a word, a name that is
// not UTF-8, which no text can stand for and so could be neither read nor played. A stop ends
// the walk of a large folder too.
QStringList filesOf(const QString& folder, const std::stop_token& stop)
{
    namespace fs = std::filesystem;
    QStringList files;
    std::error_code error;
    fs::recursive_directory_iterator it(QFile::encodeName(folder).toStdString(),
                                        fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator() && !stop.stop_requested(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code kind;
        if (entry.is_directory(kind)) {
            if (entry.path().filename().native().starts_with('.'))
                it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(kind))
            continue;
        const QByteArray name = QByteArray::fromStdString(entry.path().native());
        const QString path = QFile::decodeName(name);
        if (QFile::encodeName(path) != name) {
            qCWarning(lcLibrary) << "music folder:" << path << "is not named in UTF-8; rename it to import it";
            continue;
        }
        if (QFileInfo(path).isReadable())
            files << path;
    }
    if (error && error != std::errc::no_such_file_or_directory)
        qCWarning(lcLibrary) << "music folder:" << folder << "was not read to its end:" << error.message().c_str();
    return files;
}

constexpr long kId3v1Size = 128;

// A Xing or Info header states the bytes and frames of the whole stream, and the stated length
// comes from it. A file cut short keeps the header, so its length is the part of the stated one
// that the bytes still there can hold.
double mpegSeconds(TagLib::MPEG::File& file, double stated)
{
    const TagLib::MPEG::Properties* properties = file.audioProperties();
    const TagLib::MPEG::XingHeader* xing = properties ? properties->xingHeader() : nullptr;
    const long first = file.firstFrameOffset();
    if (!xing || xing->totalSize() == 0 || first < 0)
        return stated;
    const long present = file.length() - first - (file.hasID3v1Tag() ? kId3v1Size : 0);
    if (present >= long(xing->totalSize()))
        return stated;
    return present > 0 ? stated * double(present) / double(xing->totalSize()) : 0;
}

// The seconds of sound in a file, or 0 when TagLib cannot read it as audio: such a file is not
// a song.
double audioSeconds(const TagLib::FileRef& ref)
{
    if (ref.isNull() || !ref.file()->isValid() || !ref.audioProperties())
        return 0;
    const double stated = ref.audioProperties()->lengthInMilliseconds() / 1000.0;
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file()))
        return mpegSeconds(*mpeg, stated);
    return stated;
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

DeviceMusicLibrary::~DeviceMusicLibrary() { stopWatching(); }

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

QString DeviceMusicLibrary::fileForAssetURL(const QString& url) const
{
    const QString path = filePathForAssetURL(url);
    if (path.isNull())
        return QString();
    // The path comes from a stored record: ".." may not lead it out of the folder.
    const QString file = QDir::cleanPath(path);
    const QString folder = QDir::cleanPath(musicFolder());
    const QFileInfo info(file);
    if (folder.isEmpty() || !file.startsWith(folder + u'/') || !info.isFile() || !info.isReadable())
        return QString();
    return file;
}

QList<DeviceMusicLibrary::Item> DeviceMusicLibrary::songsQuery(std::stop_token stop) const
{
    QStringList files = filesOf(musicFolder(), stop);
    std::sort(files.begin(), files.end());

    QList<Item> items;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (stop.stop_requested()) {
            qCInfo(lcLibrary) << "music folder: read stopped," << files.size() - i << "of" << files.size()
                              << "files unread";
            break;
        }
        const QString& path = files.at(i);
        // Read-only: a file opened for writing signals a change to the folder watch when it
        // closes, which would start the next import of an unchanged folder.
        TagLib::FileStream stream(QFile::encodeName(path).constData(), true);
        TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Fast);
        if (ref.isNull())
            continue; // not a kind of audio file
        const double seconds = audioSeconds(ref);
        if (seconds <= 0) {
            qWarning("Music folder: %s holds no audio that can be read; not a song", qPrintable(path));
            continue;
        }
        Item item;
        if (TagLib::Tag* tag = ref.tag()) {
            const TagText::Fields fields = TagText::read(*ref.file(), *tag);
            item.title = fields.title;
            item.artist = fields.artist;
            item.albumTitle = fields.albumTitle;
        }
        if (item.title.isEmpty())
            item.title = QFileInfo(path).completeBaseName();
        item.playbackDuration = seconds;
        item.assetURL = assetURLForPath(path);
        items.append(item);
    }
    return items;
}

int DeviceMusicLibrary::songCount(std::stop_token stop) const { return int(songsQuery(stop).size()); }

void DeviceMusicLibrary::beginGeneratingLibraryChangeNotifications()
{
    if (m_watch)
        return;
    auto watch = std::make_unique<platform::FolderWatch>();
    auto arrival = std::make_unique<platform::FolderWatch>();
    if (!watch->isValid() || !arrival->isValid()) {
        qCWarning(lcLibrary) << "music folder: no change of it will be seen, the kernel gave no watch";
        return;
    }
    m_watch = std::move(watch);
    m_notifier = std::make_unique<QSocketNotifier>(m_watch->fd(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &DeviceMusicLibrary::readEvents);
    m_arrival = std::move(arrival);
    m_arrivalNotifier = std::make_unique<QSocketNotifier>(m_arrival->fd(), QSocketNotifier::Read);
    connect(m_arrivalNotifier.get(), &QSocketNotifier::activated, this, &DeviceMusicLibrary::readArrival);
    watchFolder();
}

void DeviceMusicLibrary::endGeneratingLibraryChangeNotifications() { stopWatching(); }

void DeviceMusicLibrary::stopWatching()
{
    m_notifier.reset();
    m_watch.reset();
    m_arrivalNotifier.reset();
    m_arrival.reset();
}

bool DeviceMusicLibrary::watchFolder()
{
    const QString folder = musicFolder();
    m_arrival->clear();
    if (QFileInfo(folder).isDir()) {
        m_watch->watchTree(folder);
        return true;
    }
    // A folder moved away would go on telling of its files.
    m_watch->clear();
    if (!m_arrival->watchForArrival(folder))
        qCWarning(lcLibrary) << "music folder:" << folder << "is missing, and no folder above it can be watched for it";
    return false;
}

void DeviceMusicLibrary::readEvents()
{
    if (!m_watch)
        return;
    const platform::FolderWatch::Events events = m_watch->drain();
    // A new subfolder is watched as well; its files count as songs of the library. A folder gone
    // may be the music folder itself, which is then watched for until it is made again.
    if (events.folderGone)
        watchFolder();
    else if (events.folderAdded)
        m_watch->watchTree(musicFolder());
    if (events.any)
        emit libraryDidChange();
}

void DeviceMusicLibrary::readArrival()
{
    if (!m_arrival)
        return;
    const platform::FolderWatch::Events events = m_arrival->drain();
    // A folder made on the way to the music folder moves the watch down to it; the music folder
    // made brings in whatever it holds by then.
    if ((events.folderAdded || events.folderGone) && watchFolder())
        emit libraryDidChange();
}
