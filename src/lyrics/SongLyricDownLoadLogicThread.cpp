#include "lyrics/SongLyricDownLoadLogicThread.h"

#include "foundation/OAURLEncodingAdditions.h"
#include "foundation/fileengine.h"
#include "library/VlrManager.h"
#include "lyrics/LyricProtocol.h"
#include "lyrics/LyricServiceAddress.h"
#include "lyrics/LyricShower.h"
#include "lyrics/LyricsLog.h"
#include "lyrics/SongLyricDownLoadLogic.h"
#include "lyrics/SongLyricDownLoadLogicThreadDelegate.h"
#include "lyrics/vlr.h"
#include "platform/FileName.h"
#include "platform/HandedOff.h"
#include "platform/KeptFile.h"
#include "settings/HttpRequest.h"
#include "settings/OperationQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Titles come from the service: a "/" would name a folder and NUL ends nothing well.
QString plainName(QString name)
{
    name.replace(u'/', u'_');
    name.replace(QChar(0), u'_');
    return name;
}

// A kept lyric that does not read would answer every later request with nothing to show; it is
// dropped so the lyric is asked for again. It is read only from a regular file, no larger than a
// lyric file may be: a FIFO's open would wait for a writer and its reads might never end, on the
// main thread. A folder at its path is left with what it holds: the application never made it.
bool keptLyricReads(const QString& name)
{
    using platform::KeptFile;
    const QString path = fileengine::lyricPath() + u'/' + name;
    KeptFile::Found found = KeptFile::Found::Nothing;
    const QByteArray bytes = KeptFile::readRegular(path, vlr::kMaxFileBytes, &found);
    if (found == KeptFile::Found::Nothing)
        return false;
    if (found == KeptFile::Found::File && !vlr::textOfFile(bytes).isNull())
        return true;
    qCWarning(lcLyrics) << "kept lyric does not read; dropped:" << name;
    fileengine::DeleteKeptFileAtPath(path);
    return false;
}

} // namespace

SongLyricDownLoadLogicThread::SongLyricDownLoadLogicThread(SongInfoPtr song,
                                                           std::optional<LyricSearchContent> lyricContent,
                                                           SongLyricDownLoadLogicThreadDelegate* delegate)
    : m_song(std::move(song))
    , m_lyricContent(std::move(lyricContent))
    , m_delegate(delegate)
{
}

SongLyricDownLoadLogicThread::~SongLyricDownLoadLogicThread()
{
    if (m_httpRequest) {
        m_httpRequest->setCompletionHandler({});
        m_httpRequest->setFailedHandler({});
    }
}

QString SongLyricDownLoadLogicThread::VlrPath() const
{
    QString name;
    if (m_lyricContent)
        name = QStringLiteral("%1-%2.vlr").arg(m_lyricContent->singerName, m_lyricContent->songName);
    else if (m_song)
        name =
            SongLyricDownLoadLogic::makeVLRFileName(m_song->musictitle().isEmpty() ? QString() : m_song->musictitle());
    if (name.isNull())
        return {};
    name = plainName(name);
    if (!platform::FileName::isPlain(name)) {
        qCWarning(lcLyrics) << "no lyric file name for" << name;
        return {};
    }
    return name;
}

QString SongLyricDownLoadLogicThread::requestURL() const
{
    if (m_lyricContent)
        return LyricProtocol::requestLyricURL(m_lyricContent->lyricID);
    if (!m_song || m_song->musictitle().isEmpty())
        return {};
    QString url = QStringLiteral("%1?%2&keyword=%3&timelength=%4")
                      .arg(LyricServiceAddress::baseUrl(QStringLiteral("auto")), QStringLiteral("cmd=200"),
                           OAURLEncodingAdditions::utf8Encoding(m_song->musictitle()),
                           QString::asprintf("%.f", m_song->duration() * 1000));
    if (!m_song->strFileHash().isEmpty())
        url += QStringLiteral("&hash=") + m_song->strFileHash();
    return url;
}

void SongLyricDownLoadLogicThread::GetVlrAsync()
{
    const QString name = VlrPath();
    auto self = shared_from_this();
    // The kept lyric is read on the operation pool: read by the caller, the main thread, it held
    // the window for seconds on a slow disk. So are the lyric offsets, which the views take with
    // the lyric (their first use waits for the database). The answer, or the request, comes from
    // the main thread.
    OperationQueue::dispatchGlobal([self, name] {
        LyricShower::lyricShower();
        const bool kept = !name.isNull() && keptLyricReads(name);
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  platform::handOff([self, name, kept] { self->answerOrAsk(name, kept); }),
                                  Qt::QueuedConnection);
    });
}

void SongLyricDownLoadLogicThread::answerOrAsk(const QString& name, bool kept)
{
    const QString url = name.isNull() ? QString() : requestURL();
    if (kept || url.isNull()) {
        CallDelegatePath(kept ? name : QString(), kept ? Found : NoLyric);
        finish();
        return;
    }
    auto self = shared_from_this();
    if (m_httpRequest) {
        m_httpRequest->setCompletionHandler({});
        m_httpRequest->setFailedHandler({});
        m_httpRequest.reset();
    }
    m_httpRequest = HttpRequest::create(url);
    m_httpRequest->SetMXUserAgent(QStringLiteral("Avatar"));
    // A lyric file larger than the reader takes is of no use.
    m_httpRequest->setMaxResponseBytes(vlr::kMaxFileBytes);
    m_httpRequest->setCompletionHandler([self](HttpRequest& request) { self->requestFinished(request); });
    m_httpRequest->setFailedHandler([self](HttpRequest& request) { self->requestFailed(request); });
    m_httpRequest->startAsynchronous();
}

void SongLyricDownLoadLogicThread::requestFinished(HttpRequest& request)
{
    const QString name = VlrPath();
    if (request.responseStatusCode() != 200) {
        qCWarning(lcLyrics) << "lyric request answered" << request.responseStatusCode();
        CallDelegatePath(QString(), Failed);
    } else {
        const int code = keepAnswer(request.responseData(), name);
        CallDelegatePath(code == Found ? name : QString(), code);
    }
    finish();
}

int SongLyricDownLoadLogicThread::keepAnswer(const QByteArray& body, const QString& name)
{
    if (body.isEmpty())
        return NoLyric;
    if (vlr::textOfFile(body).isNull()) {
        qCWarning(lcLyrics) << "lyric answer is no lyric file; not kept:" << name;
        return Failed;
    }
    if (!fileengine::writeFileToLyricPath(body, name)) {
        qCWarning(lcLyrics) << "cannot keep the lyric" << name;
        return Failed;
    }
    if (m_lyricContent && !VlrManager::createList(name.toLower(), int(m_lyricContent->lyricID)))
        qCWarning(lcLyrics) << "cannot record the lyric id of" << name;
    return Found;
}

void SongLyricDownLoadLogicThread::didReceiveData(const QByteArray& data, const QString&)
{
    const QString name = VlrPath();
    const int code = keepAnswer(data, name);
    deliverNow(code == Found ? name : QString(), code);
}

void SongLyricDownLoadLogicThread::netError(const QString& error, const QString&)
{
    qCWarning(lcLyrics) << "lyric job failed:" << error;
    deliverNow(QString(), Failed);
}

void SongLyricDownLoadLogicThread::deliverNow(const QString& name, int code)
{
    if (auto* delegate = m_delegate)
        delegate->SongLyricDownLoadLogicThreadResult(shared_from_this(), name, code);
}

void SongLyricDownLoadLogicThread::requestFailed(HttpRequest& request)
{
    qCWarning(lcLyrics) << "lyric request failed:" << request.errorText();
    CallDelegatePath(QString(), Failed);
    finish();
}

void SongLyricDownLoadLogicThread::finish()
{
    if (m_httpRequest) {
        // The handlers hold this job; let go of them so the job can go.
        m_httpRequest->setCompletionHandler({});
        m_httpRequest->setFailedHandler({});
        m_httpRequest.reset();
    }
    if (const auto manager = m_manager.lock())
        manager->OnFinish(this);
}

void SongLyricDownLoadLogicThread::CallDelegatePath(const QString& name, int code)
{
    if (!m_delegate)
        return;
    auto self = shared_from_this();
    QMetaObject::invokeMethod(QCoreApplication::instance(), platform::handOff([self, name, code] {
                                  if (auto* delegate = self->m_delegate)
                                      delegate->SongLyricDownLoadLogicThreadResult(self, name, code);
                              }),
                              Qt::QueuedConnection);
}
