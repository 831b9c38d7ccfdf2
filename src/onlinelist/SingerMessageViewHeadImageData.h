#pragma once

#include "platform/SharedInstance.h"
#include "settings/DownloadHelperDelegate.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class OperationQueue;
class SingerHeadImageDelegate;
class UserHeadImageDelegate;

// The process-wide loader and cache of singer introductions, singer head images and the user's
// head image. Introductions stay in memory for the life of the process; head images are kept in
// the image folder ("singername_<name>.jpg" lower-cased, "userImage.pic"), so a singer's image
// is looked up and fetched once.
//
// Callers come from any thread; every shared field is read and written under one lock. The two
// loads that block (loadSingerImage, startDownloadUsrHeadImage) must not run on the main thread.
// Only bytes that decode as a picture are stored or announced: an error page or a broken body
// from the service is dropped like a failed request. A singer name that would leave the image
// folder ("/", "..") caches nothing. Delegates are not retained.
//
// Notifications: "singerheadimage_get_success" (on the thread that produced the result),
// "searchreasult__notification" (main thread; "object" the loader as a void*, and
// "searchreasult__key_notification" [name, bytes]), "updata_user_headimage" (main thread).
class SingerMessageViewHeadImageData : public DownloadHelperDelegate,
                                       public std::enable_shared_from_this<SingerMessageViewHeadImageData> {
public:
    static std::shared_ptr<SingerMessageViewHeadImageData> getHeadImageDataInstance();
    // Drops the instance; for tests.
    static void reset();

    // The user's head image as last downloaded; null when none.
    static QByteArray headImageData();
    static void setHeadImageData(const QByteArray& data);

    ~SingerMessageViewHeadImageData() override;

    // The introduction stored for exactly that name (as the service spells it), or null.
    QString getSingeMessageStr(const QString& singerName) const;
    void loadSingerMessage(const QString& singerId, const QString& singerName);
    void loadSingerImage(const QString& singerName);
    // The older entry: refreshes the head image from g_singerIndexImageUrl, which nothing sets.
    void loadSingerImages();

    // Empty at creation, null once cleared.
    QByteArray getSingerHeadImageData() const;
    // Clears the singer head image (whatever the name says).
    void setSingerHeadImageData();
    QByteArray getUserHeadImageData() const;
    // Blocks until the download has finished or failed.
    void startDownloadUsrHeadImage(const QString& address);
    void cancelDownload();
    bool finished() const { return m_finished; }

    // The singer service address and the introduction request address.
    static QString singerMessageURL();
    static QString requestURL(const QString& singerId);
    // The image address looked up for the singer (lower-cased name), or null.
    QString singerImageUrl(const QString& singerName) const;

    void setDelegate(const std::shared_ptr<SingerHeadImageDelegate>& d);
    void setUserImagedelegate(const std::shared_ptr<UserHeadImageDelegate>& d);

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

    // The cache file name of a singer's head image.
    static QString cacheFileName(const QString& singerName);

private:
    friend class platform::SharedInstance<SingerMessageViewHeadImageData, SingerMessageViewHeadImageData>;
    SingerMessageViewHeadImageData();

    // maxBytes is the bound of the reader the reply goes to.
    void queueJob(const QString& url, const QString& userAgent, const QString& message, qint64 maxBytes);
    void onIntroduction(const QByteArray& data);
    void onSingerImage(const QString& name, const QByteArray& data);
    // Keeps the bytes as the singer head image and tells the listeners.
    void announceSingerImage(const QString& name, const QByteArray& bytes);
    void postSingerImageDataOnMina(const QVariantMap& info);
    void userImageToMain();
    void updateSingerImage(const QVariant& object);

    mutable std::mutex m_lock;
    QByteArray m_singerHeadData;
    QByteArray m_userHeadData;
    std::weak_ptr<SingerHeadImageDelegate> m_delegate;
    std::weak_ptr<UserHeadImageDelegate> m_userImagedelegate;
    std::unique_ptr<OperationQueue> m_httpQueue;
    QMap<QString, QString> m_singerImageUrlDict;
    QMap<QString, QString> m_singerMessagesDict;
    std::atomic<bool> m_finished{true};
};
