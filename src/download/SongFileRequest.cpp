#include "download/SongFileRequest.h"

#include "download/BodyDigest.h"
#include "download/BodyFile.h"
#include "download/DownloadLog.h"
#include "foundation/HttpHeadReader.h"
#include "foundation/MXCommonTools.h"
#include "foundation/NSDataMD5.h"
#include "library/SongInfo.h"
#include "platform/DiskSync.h"
#include "settings/HttpRequest.h"
#include "settings/SharedConnections.h"
#include "settings/TransferHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Seconds without a byte after which a transfer counts as timed out.
constexpr long kStallSeconds = 10;
// The longest wait on the transfer's sockets; curl shortens it to its own next time-out, and a
// cancel wakes it.
constexpr int kPollMs = 1000;
constexpr long kMaxRedirects = 5;

// The state of one transfer shared with curl's callbacks.
struct Transfer {
    CURL* curl = nullptr;
    std::optional<BodyFile> file;
    qint64 offset = 0; // bytes of the temporary file the range continues
    qint64 askedFrom = 0; // the byte the request asked from (the offset goes to 0 with a wrong range)
    bool started = false;
    bool badStatus = false;
    int writeErrno = 0;
    QByteArray contentRange;   // of the answer being received
    qint64 announced = -1;     // the whole size the answer named
    qint64 expected = 0;       // the song's size, 0 when unknown
    bool wrongSize = false;    // the answer named another whole size than the song's
    qint64 answeredFrom = -1;  // the first byte of a 206 that did not continue the file
    bool wrongRange = false;
    const std::atomic<bool>* cancelled = nullptr;
    std::function<void(double)> progress;
    std::function<void(qint64)> received;
};

bool emptyFile(Transfer& t)
{
    if (!t.file->empty()) {
        t.writeErrno = t.file->error();
        return false;
    }
    t.offset = 0;
    return true;
}

// The first block decides where the body goes: a 206 continues the file when it starts at the
// byte asked for, any other 2xx starts it again, an error status is not written at all. A 206
// from another byte would join two different parts of the file: the part held goes, and the next
// attempt starts the file again.
bool beginBody(Transfer& t)
{
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        t.badStatus = true;
        return false;
    }
    if (status == 206) {
        const auto [first, total] = HttpHeadReader::readContentRange(t.contentRange);
        if (first != t.offset) {
            t.wrongRange = true;
            t.answeredFrom = first;
            emptyFile(t);
            return false;
        }
        t.announced = total;
    } else {
        curl_off_t length = -1;
        curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        t.announced = length >= 0 ? qint64(length) : -1;
        if (t.offset > 0 && !emptyFile(t))
            return false;
    }
    // An answer that names another whole size than the song's is not the song: it ends at its
    // head, before a byte of it is written, instead of once all of it (any size) reached the disk.
    if (t.expected > 0 && t.announced >= 0 && t.announced != t.expected) {
        t.wrongSize = true;
        return false;
    }
    t.started = true;
    return true;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    const HttpHeadReader::Line line = HttpHeadReader::readLine(data, n);
    // Each answer (a redirect's too) starts with its status line.
    if (line.kind == HttpHeadReader::Line::Status)
        t.contentRange.clear();
    else if (line.kind == HttpHeadReader::Line::Field && line.name.compare("Content-Range", Qt::CaseInsensitive) == 0)
        t.contentRange = line.value;
    return n;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (*t.cancelled)
        return 0;
    if (!t.started && !beginBody(t))
        return t.badStatus ? n : 0;
    if (!t.file->append(data, qsizetype(n))) {
        t.writeErrno = t.file->error();
        return 0;
    }
    t.received(qint64(n));
    return n;
}

int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<Transfer*>(user);
    if (*t.cancelled)
        return 1;
    if (t.started && total > 0 && t.progress)
        t.progress(double(t.offset + now) / double(t.offset + total));
    return 0;
}

SongFileRequest::Error errorOf(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return SongFileRequest::TimedOut;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return SongFileRequest::CannotCreate;
    case CURLE_LOGIN_DENIED: return SongFileRequest::AuthenticationNeeded;
    case CURLE_ABORTED_BY_CALLBACK: return SongFileRequest::Cancelled;
    case CURLE_TOO_MANY_REDIRECTS: return SongFileRequest::TooManyRedirections;
    case CURLE_WRITE_ERROR: return SongFileRequest::WriteFailed;
    default: return SongFileRequest::ConnectionFailure;
    }
}

} // namespace

SongFileRequest::SongFileRequest(const void* owner, QString url, QString tempPath, QString savePath)
    : m_owner(owner)
    , m_url(std::move(url))
    , m_tempPath(std::move(tempPath))
    , m_savePath(std::move(savePath))
{
}

void SongFileRequest::setProgress(Progress progress)
{
    std::lock_guard<std::mutex> l(m_reportLock);
    m_progress = std::move(progress);
}

void SongFileRequest::setFinished(Finished finished)
{
    std::lock_guard<std::mutex> l(m_reportLock);
    m_finished = std::move(finished);
}

void SongFileRequest::setReceived(Received received)
{
    std::lock_guard<std::mutex> l(m_reportLock);
    m_received = std::move(received);
}

void SongFileRequest::expectFile(qint64 size, const QByteArray& md5)
{
    m_expectedSize = size;
    m_expectedMd5 = md5;
}

void SongFileRequest::expectSongFile(const SongInfo& song) { expectFile(qint64(song.fileSize()), songFileMd5(song)); }

QByteArray SongFileRequest::songFileMd5(const SongInfo& song)
{
    // A task read back from its row has not asked for an address yet: its own kind stands for
    // the kind of the address.
    const int kind = song.urlFileType() != SongInfo::KindNone ? song.urlFileType() : song.downloadFileType();
    return MXCommonTools::stringToMd5(song.deliveredFileMd5(kind));
}

void SongFileRequest::addHeader(const QByteArray& name, const QByteArray& value) { m_headers.append(name + ": " + value); }

void SongFileRequest::cancel()
{
    m_cancelled = true;
    {
        std::lock_guard<std::mutex> l(m_reportLock);
        m_progress = nullptr;
        m_finished = nullptr;
    }
    std::lock_guard<std::mutex> l(m_wakeLock);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void SongFileRequest::reportReceived(qint64 bytes)
{
    Received report;
    {
        std::lock_guard<std::mutex> l(m_reportLock);
        report = m_received;
    }
    if (report)
        report(bytes);
}

void SongFileRequest::reportProgress(double fraction)
{
    Progress report;
    {
        std::lock_guard<std::mutex> l(m_reportLock);
        report = m_progress;
    }
    if (report && !m_cancelled)
        report(fraction);
}

void SongFileRequest::reportFinished(const Outcome& outcome)
{
    Finished report;
    {
        std::lock_guard<std::mutex> l(m_reportLock);
        report = std::move(m_finished);
        m_progress = nullptr;
    }
    m_ended = true;
    if (report && !m_cancelled)
        report(outcome);
}

int SongFileRequest::failCategory(Error error)
{
    switch (error) {
    case TimedOut: return 3;
    case CannotCreate: return 1;
    case AuthenticationNeeded: return 7;
    case Cancelled: return 5;
    case TooManyRedirections: return 6;
    case ConnectionFailure: return 1;
    default: return int(error);
    }
}

void SongFileRequest::run(Helpers& helpers)
{
    Outcome outcome = transfer(helpers);
    // An answer from the operator's login page is that refusal, also when its size ended it early.
    const bool answered = outcome.error == NoError || outcome.error == WrongFile;
    if (answered && !m_refusedMark.isEmpty() && outcome.finalUrl.contains(m_refusedMark)) {
        const QString finalUrl = outcome.finalUrl;
        outcome = Outcome();
        outcome.finalUrl = finalUrl;
        outcome.refused = true;
        QFile::resize(m_tempPath, 0);
    } else if (outcome.error == NoError && !m_cancelled) {
        const QString finalUrl = outcome.finalUrl;
        outcome = checkFile(m_announcedSize);
        if (outcome.error == NoError)
            outcome = placeFile();
        outcome.finalUrl = finalUrl;
    }
    if (outcome.error != NoError)
        qCInfo(lcDownload) << "song request" << m_url << "failed:" << outcome.error << outcome.errorText;
    reportFinished(outcome);
}

SongFileRequest::Outcome SongFileRequest::transfer(Helpers& helpers)
{
    Outcome outcome;
    outcome.finalUrl = m_url;
    m_bodyOnDisk = false;
    QDir().mkpath(QFileInfo(m_tempPath).absolutePath());
    std::optional<BodyDigest> digest; // outlives the file, which hands it the blocks it writes
    Transfer t;
    t.cancelled = &m_cancelled;
    t.progress = [this](double f) { reportProgress(f); };
    t.received = [this](qint64 n) { reportReceived(n); };
    if (!t.file.emplace(m_tempPath, helpers.sync).open()) {
        outcome.error = WriteFailed;
        outcome.writeErrno = t.file->error();
        outcome.errorText = QStringLiteral("cannot open %1: %2").arg(m_tempPath, QString::fromLocal8Bit(std::strerror(t.file->error())));
        return outcome;
    }
    t.offset = t.file->size();
    t.askedFrom = t.offset;
    t.expected = m_expectedSize;
    if (!m_expectedMd5.isEmpty())
        t.file->setDigest(&digest.emplace(m_tempPath, t.offset, helpers.digest));

    // The next song's request goes over the connection this one leaves, as a command-line client
    // fetching several files does, rather than opening one for each song. Held past the easy
    // handle, which uses it until its cleanup.
    const std::shared_ptr<SharedConnections> connections = SharedConnections::current();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(newTransferHandle(), curl_easy_cleanup);
    t.curl = curl.get();
    if (connections->handle())
        curl_easy_setopt(t.curl, CURLOPT_SHARE, connections->handle());
    const QByteArray url = m_url.toUtf8();
    const QByteArray agent = HttpRequest::defaultUserAgentString().toUtf8();
    const QByteArray range = QByteArray::number(t.offset) + '-';
    curl_easy_setopt(t.curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(t.curl, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(t.curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(t.curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(t.curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(t.curl, CURLOPT_CONNECTTIMEOUT, kStallSeconds);
    curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(t.curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    if (t.offset > 0)
        curl_easy_setopt(t.curl, CURLOPT_RANGE, range.constData());
    curl_slist* list = nullptr;
    for (const QByteArray& h : m_headers)
        if (curl_slist* longer = curl_slist_append(list, h.constData()))
            list = longer;
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(list, curl_slist_free_all);
    if (headers)
        curl_easy_setopt(t.curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(t.curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(t.curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(t.curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(t.curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(t.curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = CURLcode(perform(t.curl));

    char* effective = nullptr;
    if (curl_easy_getinfo(t.curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        outcome.finalUrl = QString::fromUtf8(effective);
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    // Every byte that arrived goes to the file, the resumed part of a cut transfer too.
    if (!t.writeErrno && !t.file->flush())
        t.writeErrno = t.file->error();
    t.file->setDigest(nullptr);
    // A whole body goes to the disk while its digest's thread takes in the last blocks, rather
    // than after it: the wait for the disk and the hash's lag behind the transfer overlap.
    if (code == CURLE_OK && t.started && !t.writeErrno)
        m_bodyOnDisk = t.file->syncToDisk();
    m_announcedSize = t.announced;
    m_bodyMd5 = digest ? digest->finish() : QByteArray();
    if (t.wrongRange && !t.writeErrno) {
        outcome.error = WrongFile;
        outcome.errorText = QStringLiteral("asked from byte %1, answered from byte %2").arg(t.askedFrom).arg(t.answeredFrom);
    } else if (t.wrongSize) {
        // As a finished body of that size is refused: the partial file is of another song.
        outcome.error = WrongFile;
        outcome.errorText = wrongSizeText(t.announced);
        t.file->empty();
    } else if (t.writeErrno) {
        outcome.error = WriteFailed;
        outcome.writeErrno = t.writeErrno;
        outcome.errorText = QString::fromLocal8Bit(std::strerror(t.writeErrno));
    } else if (t.badStatus || status == 401 || status == 407) {
        outcome.error = status == 401 || status == 407 ? AuthenticationNeeded : BadStatus;
        outcome.errorText = QStringLiteral("HTTP status %1").arg(status);
        // A range the service cannot give means the partial file is of no use.
        if (status == 416)
            t.file->empty();
    } else if (code != CURLE_OK) {
        outcome.error = m_cancelled ? Cancelled : errorOf(code);
        outcome.errorText = QString::fromUtf8(curl_easy_strerror(code));
    } else if (!t.started) {
        // An empty body: nothing was written, so there is no file to place.
        outcome.error = BadStatus;
        outcome.errorText = QStringLiteral("empty answer");
    }
    return outcome;
}

// The transfer checks for a cancel before each wait on its sockets, and cancel() wakes the wait:
// a stalled transfer ends at the cancel, not at curl's next progress call up to a second later.
int SongFileRequest::perform(void* easy)
{
    const std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        qCWarning(lcDownload) << "song request" << m_url << "not started: curl gave no transfer";
        return CURLE_OUT_OF_MEMORY;
    }
    {
        std::lock_guard<std::mutex> l(m_wakeLock);
        m_multi = multi.get();
    }
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        if (m_cancelled) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (const CURLMcode failed = curl_multi_perform(multi.get(), &running)) {
            qCWarning(lcDownload) << "song request" << m_url << "stopped:" << curl_multi_strerror(failed);
            result = CURLE_RECV_ERROR;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        if (!done && running == 0) {
            qCWarning(lcDownload) << "song request" << m_url << "ended without a result";
            result = CURLE_GOT_NOTHING;
            break;
        }
        if (!done)
            curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    {
        std::lock_guard<std::mutex> l(m_wakeLock);
        m_multi = nullptr;
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

QString SongFileRequest::wrongSizeText(qint64 announced) const
{
    return QStringLiteral("answered a file of %1 bytes, %2 announced").arg(announced).arg(m_expectedSize);
}

// A finished body is the file only at the size announced (by the song, else by the answer) and,
// where its digest is known, with that digest. A body that ended short (a connection closed
// where no length was announced) is resumed; anything else is not this file and is dropped.
SongFileRequest::Outcome SongFileRequest::checkFile(qint64 announced)
{
    Outcome outcome;
    outcome.finalUrl = m_url;
    const qint64 size = QFileInfo(m_tempPath).size();
    const qint64 expected = m_expectedSize > 0 ? m_expectedSize : announced;
    if (m_expectedSize > 0 && announced >= 0 && announced != m_expectedSize) {
        outcome.error = WrongFile;
        outcome.errorText = wrongSizeText(announced);
    } else if (expected > 0 && size < expected) {
        outcome.error = ConnectionFailure;
        outcome.errorText = QStringLiteral("the body ended at %1 of %2 bytes").arg(size).arg(expected);
        return outcome;
    } else if (expected > 0 && size > expected) {
        outcome.error = WrongFile;
        outcome.errorText = QStringLiteral("%1 bytes received, %2 announced").arg(size).arg(expected);
    } else if (!m_expectedMd5.isEmpty()) {
        QString why;
        const QByteArray digest = !m_bodyMd5.isEmpty() ? m_bodyMd5 : NSDataMD5::ofFile(m_tempPath, &why);
        if (digest.isEmpty()) {
            outcome.error = WriteFailed;
            outcome.errorText = QStringLiteral("cannot read %1: %2").arg(m_tempPath, why);
            return outcome;
        }
        if (digest != m_expectedMd5) {
            outcome.error = WrongFile;
            outcome.errorText = QStringLiteral("the file's digest is not the song's");
        }
    }
    if (outcome.error != NoError)
        QFile::resize(m_tempPath, 0);
    return outcome;
}

// Moves the finished file into place. Within one file system a rename; across file systems a
// copy into a hidden file beside the destination, renamed once whole, so the song folder never
// holds half a song. The body is written without waiting for the disk, so it waits once, as the
// transfer ends: the bytes reach the disk before the rename, and the rename before the task is
// recorded as finished, so that a power cut leaves either the partial file to resume or the
// whole song.
SongFileRequest::Outcome SongFileRequest::placeFile()
{
    Outcome outcome;
    outcome.finalUrl = m_url;
    QDir().mkpath(QFileInfo(m_savePath).absolutePath());
    if (!m_bodyOnDisk) {
        outcome.error = WriteFailed;
        outcome.errorText = QStringLiteral("%1 did not reach the disk").arg(m_tempPath);
        return outcome;
    }
    const QByteArray to = QFile::encodeName(m_savePath);
    if (std::rename(QFile::encodeName(m_tempPath).constData(), to.constData()) == 0) {
        platform::DiskSync::folderOf(m_savePath);
        return outcome;
    }
    const QFileInfo dest(m_savePath);
    const QString part = dest.absolutePath() + QStringLiteral("/.") + dest.fileName() + QStringLiteral(".part");
    QFile::remove(part);
    if (QFile::copy(m_tempPath, part) && platform::DiskSync::file(part)
        && std::rename(QFile::encodeName(part).constData(), to.constData()) == 0) {
        platform::DiskSync::folderOf(m_savePath);
        QFile::remove(m_tempPath);
        return outcome;
    }
    QFile::remove(part);
    outcome.error = WriteFailed;
    outcome.errorText = QStringLiteral("cannot place %1").arg(m_savePath);
    return outcome;
}
