#pragma once

#include "settings/SplashInfo.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// The launch splash: the server configuration names the current splash id; a new id asks the
// splash service for its image, which is cached in the image folder and recorded in the splash
// table. At launch the recorded image shows while its date range lasts, else the built-in image.
// Every failure of the check ends it silently and leaves the stored record and image as they were.
class SplashProtocol {
public:
    SplashProtocol() = delete;

    // One stored splash: the record of the splash table.
    using Record = SplashInfo;

    // The splash table, which lives with the database: the current record (an empty one when
    // none) and storing a record. Unset operations read an empty record and store nothing.
    struct Store {
        std::function<Record()> splashInfo;
        std::function<void(const Record&)> createList;
    };
    static void setStore(Store store);

    // Asks for and stores the image of a configured splash id that is not the stored one; 0 asks
    // nothing. Blocks the calling thread for the request and the image download.
    static void splashCheck(int splashId);
    // Reads the splash service's reply, downloads the image it names and stores both.
    static void tokenDataAndDownloadImage(const QByteArray& reply);
    // The launch image: the stored splash within its dates, else the built-in image.
    static QImage Default();
    // The name of the built-in launch image for this screen.
    static QString defaultImageName();

    // The main screen's current mode in pixels; nullopt when the screen reports none.
    static std::optional<QSize> screenMode();

private:
    static Store store();
    static QImage storedImage(const Record& stored);
    static QImage builtInImage();
    static QImage drawLaunchImage(const QSize& size);
};
