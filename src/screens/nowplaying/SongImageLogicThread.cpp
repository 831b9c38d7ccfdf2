/*
 * Carries one singer-picture lookup from a song to a file in the image folder. MakeUrlAndCheck
 * settles the singer, the list address and whether the network is needed. GetImageOnLocal then
 * answers from the record, or GetImageAsync has the list fetched from the main thread and its
 * first picture downloaded and stored on a background queue. The network path ends in finishWith,
 * which queues the answer and lets SongImageLogic release requests waiting for the same address.
 * Handlers and queued tasks hold a shared pointer to the lookup, which keeps it alive between
 * steps.
 */
#include "screens/nowplaying/SongImageLogicThread.h"

#include "catalogue/CatalogueJson.h"
#include "catalogue/FullImageResponseHD.h"
#include "catalogue/ImageProtocol.h"
#include "catalogue/PlainURLReader.h"
#include "foundation/PictureDecoder.h"
#include "foundation/fileengine.h"
#include "library/SingerPicManager.h"
#include "platform/HandedOff.h"
#include "platform/MainThread.h"
#include "screens/nowplaying/NowPlayingLog.h"
#include "screens/nowplaying/SongImageLogic.h"
#include "screens/nowplaying/SongImageLogicThreadDelegate.h"
#include "settings/ConfigProtocol.h"
#include "settings/HttpRequest.h"
#include "settings/OperationQueue.h"

#include <QCoreApplication>

SongImageLogicThread::~SongImageLogicThread()
{
    if (m_httpRequest) {
        m_httpRequest->setCompletionHandler({});
        m_httpRequest->setFailedHandler({});
    }
}

void SongImageLogicThread::setSong(const SongInfoPtr& song)
{
    {
        // The block ends the lock before MakeNames, which takes the same non-recursive mutex
        // itself and would deadlock.
        std::lock_guard lock(m_fieldsMutex);
        m_song = song;
    }
    MakeNames();
}

QString SongImageLogicThread::songImageUrl() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_songImageUrl;
}

QString SongImageLogicThread::localFileName() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_localFileName;
}

QString SongImageLogicThread::singerName() const
{
    std::lock_guard lock(m_fieldsMutex);
    return m_singerName;
}

// For a title "A&B - Song" the singer is "A"; if that comes out empty, the song's file name stands
// in. The record and the network flag are cleared along with the new names, so nothing from an
// earlier check remains.
void SongImageLogicThread::MakeNames()
{
    const SongInfoPtr song = this->song();
    QString singer = song ? SongImageLogic::fitArtistName(SongImageLogic::tokenArtistName(song->musictitle())) : QString();
    if (singer.isEmpty() && song)
        singer = song->fileName();
    const QString url = singer.isEmpty() ? QString() : ImageProtocol::fullSingerImageRequestURLHD(singer);
    std::lock_guard lock(m_fieldsMutex);
    m_singerName = singer;
    m_songImageUrl = url;
    m_localFileName.clear();
    m_songImageWillGetOnNet = false;
}

// Reads the singer picture table and the image folder: off the main thread.
void SongImageLogicThread::MakeUrlAndCheck()
{
    MakeNames();
    const QString singer = singerName();
    // MakeNames has left the network flag false, so lookup() takes the local path and answers
    // NothingFound.
    if (singer.isEmpty())
        return;
    const QString record = SingerPicManager::LocalVerSion(singer);
    {
        std::lock_guard lock(m_fieldsMutex);
        m_localFileName = record;
    }
    // False only when there is a record, the cache is on and the record's file exists.
    m_songImageWillGetOnNet = record.isEmpty() || !m_useCache || !fileengine::isMxImageFileExist(record);
}

// Judges by the record read in MakeUrlAndCheck, without looking at the disk again. It does not
// call finishWith, since a request answered here is not in the running list.
int SongImageLogicThread::GetImageOnLocal()
{
    const QString record = localFileName();
    const int code = record.isEmpty() ? NothingFound : Found;
    DownLoadImageDelegateEvent(code == Found ? record : QString(), code);
    return code;
}

void SongImageLogicThread::GetImageAsync()
{
    if (singerName().isEmpty()) {
        finishWith(QString(), NoSinger);
    } else if (!localFileName().isEmpty() && m_useCache) {
        finishWith(localFileName(), Found);
    } else if (ConfigProtocol::GetAutoDownHeadPic() && !songImageUrl().isEmpty()) {
        // The HTTP client is set up and answers on the main thread.
        auto self = shared_from_this();
        platform::performOnMain([self] { self->DownLOadImageOnNet(); });
    } else {
        // Reached, for one, when GetAutoDownHeadPic() is off: no request is sent.
        finishWith(QString(), NothingFound);
    }
}

void SongImageLogicThread::DownLOadImageOnNet()
{
    // An earlier request loses its handlers first, so a late reply cannot answer this lookup a
    // second time.
    if (m_httpRequest) {
        m_httpRequest->setCompletionHandler({});
        m_httpRequest->setFailedHandler({});
    }
    m_httpRequest = HttpRequest::create(songImageUrl());
    // The list's reader takes no more bytes than a JSON answer: nothing longer is received.
    m_httpRequest->setMaxResponseBytes(CatalogueJson::kMaxReplyBytes);
    m_httpRequest->SetMXUserAgent(QStringLiteral("Avatar"));
    // The lookup owns the request and the request's handlers own the lookup; both outcomes reset
    // m_httpRequest, which breaks that cycle.
    auto self = shared_from_this();
    m_httpRequest->setCompletionHandler([self](HttpRequest& request) { self->listFinished(request); });
    m_httpRequest->setFailedHandler([self](HttpRequest& request) {
        qCWarning(lcNowPlaying) << "singer-image list failed:" << request.errorText();
        self->m_httpRequest.reset();
        self->finishWith(QString(), ListFailed);
    });
    m_httpRequest->startAsynchronous();
}

void SongImageLogicThread::listFinished(HttpRequest& request)
{
    // Status and body are copied out first, because the reset may destroy the request that the
    // reference names.
    const int status = request.responseStatusCode();
    const QByteArray body = request.responseData();
    m_httpRequest.reset();
    if (status != 200) {
        qCWarning(lcNowPlaying) << "singer-image list answered" << status;
        finishWith(QString(), ListFailed);
        return;
    }
    const FullImageResponseHD list(body);
    // A nonzero list status or an empty list ends as NothingFound; ListFailed is kept for a failed
    // transfer or an HTTP status other than 200.
    const QString url = list.status == 0 && !list.urls.isEmpty() ? list.urls.first() : QString();
    if (url.isEmpty()) {
        finishWith(QString(), NothingFound);
        return;
    }
    auto self = shared_from_this();
    OperationQueue::dispatchGlobal([self, url] {
        const QString singer = self->singerName();
        const int code = self->NetImageToLocal(url, singer);
        self->finishWith(code == Found ? SingerPicManager::LocalVerSion(singer) : QString(), code);
    });
}

int SongImageLogicThread::NetImageToLocal(const QString& imageUrl, const QString& singer)
{
    const QByteArray bytes = PlainURLReader::readPicture(imageUrl);
    if (!PictureDecoder::isPicture(bytes)) {
        qCWarning(lcNowPlaying) << "singer picture is not an image:" << imageUrl;
        return NotAnImage;
    }
    // The record comes before the file because the file's name is read back from it. A failed
    // createList is only logged: what LocalVerSion returns decides whether the picture is written
    // or RecordUnreadable is returned.
    if (!SingerPicManager::createList(singer, imageUrl))
        qCWarning(lcNowPlaying) << "cannot record the singer picture of" << singer;
    const QString record = SingerPicManager::LocalVerSion(singer);
    if (record.isEmpty())
        return RecordUnreadable;
    fileengine::writeFileToImagePath(bytes, record);
    return Found;
}

void SongImageLogicThread::finishWith(const QString& fileName, int code)
{
    DownLoadImageDelegateEvent(fileName, code);
    // m_silogic serves only as a switch here; the call goes to the shared instance.
    if (m_silogic)
        SongImageLogic::ShareInstance()->OnThreadFinish(shared_from_this());
}

void SongImageLogicThread::setDelegate(SongImageLogicThreadDelegate* delegate)
{
    m_delegate = delegate;
    m_delegateLifetime = delegate ? delegate->lifetime() : std::weak_ptr<const void>();
}

void SongImageLogicThread::DownLoadImageDelegateEvent(const QString& fileName, int code)
{
    toDelegate([fileName, code](SongImageLogicThreadDelegate* delegate, const std::shared_ptr<SongImageLogicThread>& self) {
        delegate->SongImageLogicThreadResult(self, fileName, code);
    });
}

void SongImageLogicThread::AnnounceGoesToNet()
{
    toDelegate([](SongImageLogicThreadDelegate* delegate, const std::shared_ptr<SongImageLogicThread>& self) {
        delegate->SongImageLogicThreadGoesToNet(self);
    });
}

// Queued to the main thread, where the delegate is read again: a request cancelled meanwhile, or
// a delegate gone, hears nothing.
template <typename Call> void SongImageLogicThread::toDelegate(Call call)
{
    if (!m_delegate)
        return;
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        platform::handOff([self, call] {
            // Destroying a delegate does not clear m_delegate, so a non-null pointer proves
            // nothing; the expired lifetime tells that it is gone.
            SongImageLogicThreadDelegate* delegate = self->m_delegate;
            if (delegate && !self->m_delegateLifetime.expired())
                call(delegate, self);
        }),
        Qt::QueuedConnection);
}
