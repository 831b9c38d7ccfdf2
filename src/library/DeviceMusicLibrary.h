#pragma once

#include "platform/SharedInstance.h"
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>
#include <stop_token>

class QSocketNotifier;
namespace platform {
class FolderWatch;
}

// The device's music library on this platform: the audio files of a music folder, read with
// TagLib, and a change signal from inotify on that folder and its subfolders. A folder that does
// not exist (yet, or any more) is watched for from the nearest folder above it, and its making
// is a change. Items carry an asset URL "ipod-library://item<absolute path>". Lives on the main
// thread.
class DeviceMusicLibrary : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString title;
        QString artist; // null when the file names none
        QString albumTitle;
        double playbackDuration = 0; // seconds
        QString assetURL;
    };

    static std::shared_ptr<DeviceMusicLibrary> defaultMediaLibrary();

    // The music folder; by default the user's XDG music folder. Setting it restarts the watch.
    QString musicFolder() const;
    void setMusicFolder(const QString& path);

    // A snapshot of every song of the folder, in path order; safe from any thread. A stop asked
    // for ends the read between two files, with the songs read so far.
    QList<Item> songsQuery(std::stop_token stop = {}) const;
    int songCount(std::stop_token stop = {}) const;

    static QString assetURLForPath(const QString& path);
    // The file of an asset URL, or a null QString for another text.
    static QString filePathForAssetURL(const QString& url);
    // The file that plays an item of the library: a null QString unless the URL names a
    // readable file inside the music folder. Safe from any thread.
    QString fileForAssetURL(const QString& url) const;

    void beginGeneratingLibraryChangeNotifications();
    void endGeneratingLibraryChangeNotifications();

signals:
    // The folder changed (a file or folder was added, removed, renamed or written).
    void libraryDidChange();

private:
    friend class platform::SharedInstance<DeviceMusicLibrary, DeviceMusicLibrary>;
    DeviceMusicLibrary();
    ~DeviceMusicLibrary() override;
    void readEvents();
    void readArrival();
    // Watches the folder's tree when the folder is there (true), else for its making.
    bool watchFolder();
    void stopWatching();

    mutable QMutex m_mutex; // guards m_folder
    QString m_folder;
    std::unique_ptr<platform::FolderWatch> m_watch;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // The folder above a missing music folder.
    std::unique_ptr<platform::FolderWatch> m_arrival;
    std::unique_ptr<QSocketNotifier> m_arrivalNotifier;
};
