/*
 * Keeps the lists of unfinished and finished downloads and decides which song is fetched next. A
 * song is checked against the library and the queue, gets a task with rows in both tables, and
 * joins the unfinished list; a start then hands its set-up to a kept thread, which goes over HTTP
 * or segments according to the task's mode. m_itemsLock guards the lists, the insertion index and
 * the songs being added, while m_queueLock guards the segment slot. Both are plain mutexes, so a
 * method that takes one must not be called while it is held. Results reach the outside as notices.
 */
#include "download/DownloadMgr.h"

#include "download/DownTaskStore.h"
#include "download/DownloadLog.h"
#include "download/DownloadNotice.h"
#include "download/DownloadReports.h"
#include "download/OfflineFileManager.h"
#include "download/P2PMgr.h"
#include "download/SegmentDownloader.h"
#include "download/SongRequestQueue.h"
#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "library/ManageAllMusic.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Singleton.h"
#include "statistic/RealtimeMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Name of the notification the constructor listens for; its "object" entry carries the task.
const QString kBufferedWhenListen = QStringLiteral("buffered_when_listen");

// The name "x" is a dummy: a path is made for it and cut back to its directory, so the directory
// comes from the same function as the real temporary paths.
QString tempDir() { return QFileInfo(MXCommonTools::tempFilePath(QStringLiteral("x"))).absolutePath(); }

// The task fetches (or fetched) this song in the song's kind: the high-quality hash names the
// song for that kind, the file hash for the others.
bool isTaskOfSong(const DownTask& task, const SongInfo& song)
{
    // For the high-quality kind both hashes must be non-empty, so two songs without one do not
    // match each other. The file hashes of the other kinds get no such test here, which is why
    // callers turn away a null hash first.
    const SongInfoPtr s = task.songInfo();
    const int kind = song.downloadFileType();
    if (kind == SongInfo::KindSuperMp3)
        return !song.superMp3Hash().isEmpty() && !s->superMp3Hash().isEmpty()
            && MXCommonTools::isHashEqual(song.superMp3Hash(), s->superMp3Hash())
            && task.downItemFileType == SongInfo::KindSuperMp3;
    return MXCommonTools::isHashEqual(song.strFileHash(), s->strFileHash()) && task.downItemFileType == kind;
}

} // namespace

std::shared_ptr<DownloadMgr> DownloadMgr::downloadMgr()
{
    return platform::Singleton<DownloadMgr>::shared([](const std::shared_ptr<DownloadMgr>& mgr) {
        // The engine's bridge reports the segment ranges to the manager's segment transport.
        P2PMgr::setClient(mgr->m_segments);
        // Installed outside the lock that makes the manager: the monitor holds its own lock
        // while it asks for the current manager, which takes that one.
        RealtimeMonitor::setDownloadFailureSource([] {
            // The manager is asked for on each call instead of being captured, so the monitor does
            // not keep it alive; with no manager it gets an empty failure.
            const auto current = DownloadMgr::current();
            return current ? RealtimeMonitor::DownloadFailure{current->downloadFailCode(), current->downloadFailIp()}
                           : RealtimeMonitor::DownloadFailure{};
        });
    });
}

// May answer null, so each caller has to test the result before using it.
std::shared_ptr<DownloadMgr> DownloadMgr::current() { return platform::Singleton<DownloadMgr>::current(); }

void DownloadMgr::resetInstance()
{
    // The order matters: new thread work is stopped first, then the running transfers are
    // cancelled, and only then is the wait begun, since it lasts until the request queue is idle.
    if (const auto mgr = current()) {
        mgr->m_threads.stop();
        mgr->m_downQueue->cancelAll();
        mgr->segments().stopAll();
        mgr->waitForThreads();
        // The engine runs on until P2PMgr::shutdown(), and a call of its thread into the segment
        // transport uses the manager: the withdraw returns once none is under way, before the
        // manager goes below.
        if (P2PMgr::client() == mgr->m_segments)
            P2PMgr::setClient(nullptr);
    }
    // The local pointer above has gone out of scope here, so it does not hold the manager beyond
    // this call.
    platform::Singleton<DownloadMgr>::reset();
}

DownloadMgr::DownloadMgr()
    : m_downQueue(std::make_unique<SongRequestQueue>())
    , m_segments(std::make_shared<SegmentDownloader>(*this))
    , m_startTime(platform::Clock::shared()->nowSeconds())
{
    // Both directories must exist before a download writes into them, so they are made here,
    // before anybody can hold the manager.
    for (const QString& dir : {MXCommonTools::targetFileDir(), tempDir()}) {
        fileengine::CreateDir(dir);
        MXCommonTools::addSkipBackupAttributeToItemAtPath(dir);
    }
    DownTaskStore::checkSegmentTable();
    // The callback holds a bare pointer to the manager, so the destructor has to remove the
    // observer. A notification without a task under "object" yields a null pointer, which is
    // passed on as it is.
    platform::NotificationCenter::defaultCenter()->addObserver(
        kBufferedWhenListen, this, [this](const QString&, const QVariantMap& info) {
            onNotifyBufferedWhenListen(info.value(QStringLiteral("object")).value<DownTaskPtr>());
        });
}

DownloadMgr::~DownloadMgr()
{
    // The observer goes first, so that no new notification is directed at a manager that is being
    // taken down. The stops below repeat those of resetInstance() and cover a manager that is
    // destroyed without it.
    platform::NotificationCenter::defaultCenter()->removeObserver(this);
    m_downQueue->cancelAll();
    m_segments->stopAll();
    waitForThreads();
}

// --- Threads ---

void DownloadMgr::runDetached(std::function<void()> job) { m_threads.run(std::move(job)); }

void DownloadMgr::waitForThreads()
{
    // The condition makes the wait cover the transfers in the request queue as well as the
    // manager's own threads.
    m_threads.stopAndWait([this] { return m_downQueue->isIdle(); });
}

void DownloadMgr::notifyDownInfo(int reason, const QVariant& target) const { DownloadNotice::post(reason, target); }

// --- Loading ---

bool DownloadMgr::allDownTaskFromDB()
{
    // The rows are read before the lock is taken, so other threads can use the lists while the
    // database works.
    const DownTaskStore::Loaded loaded = DownTaskStore::allDownTaskFromDB();
    {
        std::lock_guard<std::mutex> l(m_itemsLock);
        // The unfinished list is replaced, not extended. With the index at 0, tasks added from now
        // on go ahead of the loaded ones.
        m_downItems = loaded.unfinished;
        m_insertIndex = 0;
        m_downFinishItems.append(loaded.finished);
    }
    qCInfo(lcDownload) << "loaded" << loaded.unfinished.size() << "unfinished and" << loaded.finished.size()
                       << "finished downloads";
    // Has to follow the filling of the list: the sweep removes what no listed task owns, so with
    // an empty list it would take the files of resumable downloads too.
    sweepOrphanTempFiles();
    // Not waited for: the start-up thread loads while the main thread may be waiting for it.
    DownloadNotice::post(DownloadNotice::Loaded, QVariant(), false);
    return true;
}

// A temporary file that no listed task owns (its task finished, or was deleted while a write was
// under way, in this run or an earlier one) is never resumed: it only takes room.
void DownloadMgr::sweepOrphanTempFiles()
{
    // Each task protects two names, the one in its stored temporary path and the one its song
    // would be given now, and a file matching either stays. Bare names are enough, as a single
    // directory is searched.
    QSet<QString> owned;
    for (const DownTaskPtr& t : allDownTask()) {
        owned.insert(QFileInfo(t->tempPath()).fileName());
        const QString name = MXCommonTools::createFileNameFromSongInfo(t->songInfo().get());
        owned.insert(QFileInfo(MXCommonTools::tempFilePath(name)).fileName());
    }
    // The hidden filter is needed to see files whose names begin with a dot.
    const QFileInfoList files = QDir(tempDir()).entryInfoList({QStringLiteral("*.!mx")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        if (owned.contains(file.fileName()))
            continue;
        // When the file cannot be removed its segment row is kept too, so row and file stay
        // together and the next sweep tries both again.
        if (!QFile::remove(file.absoluteFilePath())) {
            qCWarning(lcDownload) << "orphan temporary file not removed:" << file.absoluteFilePath();
            continue;
        }
        DownTaskStore::deleteSegmentFromDB(file.absoluteFilePath());
        qCInfo(lcDownload) << "orphan temporary file removed:" << file.fileName();
    }
}

void DownloadMgr::removeTempFile(const DownTask* task)
{
    const QString temp = task->tempPath();
    if (temp.isEmpty())
        return;
    // Two tasks can share a temporary path; as long as another listed task uses it, both the file
    // and its segment row stay. The task itself is passed over, so the result is the same whether
    // or not it has left the list.
    for (const DownTaskPtr& t : allDownTask())
        if (t.get() != task && t->tempPath() == temp)
            return;
    DownTaskStore::deleteSegmentFromDB(temp);
    if (QFile::exists(temp) && !QFile::remove(temp))
        qCWarning(lcDownload) << "temporary file of a deleted download not removed:" << temp;
}

// --- Adding ---

namespace {

// The most bytes of a song's name that leave room in a file name (255 bytes) for the longest
// name made of it: the hidden copy "." + name + "_HQ.mp3" + ".part" that a move across file
// systems writes (the temporary "<name>_HQ.mp3.!mx" is shorter).
constexpr qsizetype kMaxNameBytes = 255 - 13;

// The longest start of the name, in whole characters, whose UTF-8 bytes fit kMaxNameBytes. A
// longer name could name no file: its download would fail at its first write, and past 32,767
// characters Qt reads no suffix of it, so the file was saved under the bare suffix "mp3", one
// file shared by every such song.
QString withinFileNameBytes(const QString& name)
{
    // Counts UTF-8 bytes per character. The limit is 255 - 13 = 242, so a name of 81 three-byte
    // characters (243 bytes) is cut to 80, which take 240.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char32_t c = name.at(i).unicode();
        // A surrogate pair is one character of 4 bytes. It is measured as a whole at its first
        // half, so the cut at i falls before the pair and not inside it.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        bytes += pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes > kMaxNameBytes) {
            qCInfo(lcDownload) << "song name of" << name.size() << "characters shortened to" << i
                               << "for its file name";
            return name.left(i);
        }
        if (pair)
            ++i;
    }
    return name;
}

} // namespace

QString DownloadMgr::DealFileName(const QString& name)
{
    // For example, "..a/b" becomes "a&b" and "..." becomes "_", while an empty name stays empty.
    // Null characters go before the dots are counted, so a dot behind a leading null is also seen
    // as leading.
    QString clean = name;
    clean.replace(QLatin1Char('/'), QLatin1Char('&'));
    clean.remove(QChar(0));
    // A name that begins with a dot would be saved as a hidden file, which the library and the
    // file manager pass over.
    qsizetype dots = 0;
    while (dots < clean.size() && clean.at(dots) == QLatin1Char('.'))
        ++dots;
    clean.remove(0, dots);
    if (clean.isEmpty() && !name.isEmpty())
        return QStringLiteral("_");
    return withinFileNameBytes(clean);
}

void DownloadMgr::addPrepareDownTask(const SongInfoPtr& song)
{
    // Queues nothing: the song is handed to the observers of the notice.
    notifyDownInfo(DownloadNotice::PrepareOne, QVariant::fromValue(song));
}

void DownloadMgr::addBetchPrepareDownTask(const QList<SongInfoPtr>& songs)
{
    notifyDownInfo(DownloadNotice::PrepareBatch, QVariant::fromValue(songs));
}

bool DownloadMgr::isAlreadyLocal(const SongInfoPtr& song, const QString& name) const
{
    // A file that is there but unknown to the library is fetched again.
    if (ManageAllMusic::isLocalMusicExistByLikeName(QLatin1Char('/') + name))
        return true;
    // A song whose address delivered the other audio type was saved under that type's name: the
    // finished task of the same song and kind knows the file.
    const QString saved = finishedSavePath(*song, name);
    return !saved.isEmpty() && ManageAllMusic::isLocalMusicExistByPath(saved);
}

QString DownloadMgr::finishedSavePath(const SongInfo& song, const QString& name) const
{
    // Without a file hash there is nothing to tell the song by, and two null hashes must not be
    // compared as if they named a song.
    if (song.strFileHash().isNull())
        return {};
    // The suffix is left out of the comparison, so "A - B.mp3" finds a task saved as "A - B.m4a";
    // both have the base name "A - B".
    const QString base = QFileInfo(name).completeBaseName();
    std::lock_guard<std::mutex> l(m_itemsLock);
    for (const DownTaskPtr& t : m_downFinishItems)
        if (isTaskOfSong(*t, song) && QFileInfo(t->savePath()).completeBaseName() == base)
            return t->savePath();
    return {};
}

DownTaskPtr DownloadMgr::newTask(const SongInfoPtr& song, const QString& name, bool thisRun)
{
    // The task is only built here: the caller writes its rows and inserts it into the list. Both
    // paths come from the same name, so it must already have been through DealFileName.
    auto task = std::make_shared<DownTask>();
    task->setSongInfo(song);
    task->setSavePath(MXCommonTools::targetFilePath(name));
    task->setTempPath(MXCommonTools::tempFilePath(name));
    task->downStatus = DownTask::Waiting;
    task->downItemFileType = song->downloadFileType();
    task->addTime = thisRun ? m_startTime : 0;
    // removeFromDownItems reads this flag to know that the task lies within the part of the list
    // counted by the insertion index.
    task->isAddThisTime = true;
    return task;
}

// New tasks go in at the insertion index, so the tasks of this run stay together at the head in
// the order they were queued. An index that no longer fits the list is brought back into it.
void DownloadMgr::insertNewTask(const DownTaskPtr& task)
{
    std::lock_guard<std::mutex> l(m_itemsLock);
    // With two tasks of this run ahead of the loaded ones the index is 2: the new task goes in at
    // 2, behind those two, and the index becomes 3.
    const int at = qBound(0, m_insertIndex, int(m_downItems.size()));
    if (at != m_insertIndex)
        qCWarning(lcDownload) << "insertion index" << m_insertIndex << "outside the list of" << m_downItems.size();
    m_downItems.insert(at, task);
    m_insertIndex = at + 1;
}

int DownloadMgr::addBatchDownTask(const QList<SongInfoPtr>& songs)
{
    DownloadReports::batchAdded();
    return innerAddBatchDownTask(songs);
}

void DownloadMgr::addBatchDownTaskTreadProc(const QList<SongInfoPtr>& songs) { innerAddBatchDownTask(songs); }

int DownloadMgr::innerAddBatchDownTask(const QList<SongInfoPtr>& songs)
{
    // Clears a cancel left from an earlier batch, which would otherwise end this one at its first
    // song. The return value is 0 whatever happens; the outcome goes out in the notices.
    m_isCancelBatchDownload = false;
    int added = 0;
    int superAdded = 0;
    bool someQueued = false;
    QString lastName;
    QList<DownTaskPtr> queued;
    for (const SongInfoPtr& song : songs) {
        // Looked at before each song. A cancel ends the loop, but the tasks made so far are still
        // written and started below.
        if (m_isCancelBatchDownload)
            break;
        if (!song)
            continue;
        // The cleaned name is stored in the song before the file name is made from it, so the
        // local check, the paths and the later sweep work with the same name.
        song->setFileName(DealFileName(song->fileName()));
        const QString name = MXCommonTools::createFileNameFromSongInfo(song.get());
        if (takeOverOfflineFile(song, name))
            continue;
        if (isAlreadyLocal(song, name)) {
            notifyDownInfo(DownloadNotice::AlreadyLocal);
            continue;
        }
        // Tasks enter the list inside this loop, so a song with a file hash that appears twice in
        // one batch is found here the second time. Songs still being added singly are found as
        // well.
        if (isDownFileEixstInTaskQueue(song)) {
            notifyDownInfo(DownloadNotice::AlreadyQueued);
            someQueued = true;
            continue;
        }
        // The exchange lets one batch through even when several run at once, so batches send this
        // report once per manager.
        if (!m_sentActive.exchange(true))
            DownloadReports::sendActive();
        const DownTaskPtr task = newTask(song, name, true);
        insertNewTask(task);
        ++added;
        lastName = song->fileName();
        if (song->downloadFileType() == SongInfo::KindSuperMp3)
            ++superAdded;
        task->downMode = 0; // new tasks always go over HTTP
        queued.append(task);
    }
    // The rows of the batch are written together, before any of its tasks runs. Tasks whose
    // rows the library could not keep are not queued: they would be gone at the next start.
    const bool kept = DownTaskStore::addTasksToBothDB(queued);
    if (!kept) {
        // The tasks were already listed for the duplicate check, so they are taken out again,
        // which also moves the insertion index back.
        for (const DownTaskPtr& task : queued)
            removeFromDownItems(task);
        added = superAdded = 0;
    }
    // A start is made only when nothing is being transferred or set up. The first waiting task of
    // the whole list is taken, which need not belong to this batch.
    if (requestCount() < 1 && !m_isWaitingForCache)
        if (const DownTaskPtr first = firstWaitingTask())
            innerStartDownTask(first);
    m_isWaitingForCache = false;
    if (added == 1) {
        ++m_currentDowningTaskCount;
        notifyDownInfo(DownloadNotice::Queued, lastName);
    } else if (added > 1) {
        m_currentDowningTaskCount += added;
        notifyDownInfo(DownloadNotice::BatchSeveral);
    } else {
        notifyDownInfo(someQueued ? DownloadNotice::BatchSeveral : DownloadNotice::BatchNone);
    }
    notifyDownInfo(DownloadNotice::BatchEnded, superAdded);
    // Tells how many songs were lost, since the counts behind the notices above were set to 0.
    if (!kept)
        notifyDownInfo(DownloadNotice::NotKept, int(queued.size()));
    return 0;
}

int DownloadMgr::addDownTask(const SongInfoPtr& song)
{
    // The job holds the manager alive until it has ended. The 0 returned says only that the job
    // was handed over; the checks run later on its thread.
    auto self = shared_from_this();
    runDetached([self, song] { self->addDownTaskTreadProc(song); });
    return 0;
}

void DownloadMgr::addDownTaskTreadProc(const SongInfoPtr& song) { innerAddDownTask(song); }

int DownloadMgr::innerAddDownTask(const SongInfoPtr& song)
{
    // Answers 0 when queued, 1 without a song or an address, 2 when already in the queue, 3 when
    // already local, and 4 when the rows could not be kept.
    if (!song)
        return 1;
    // Every way out from here on must call this, or the song would stay among those being added
    // and later batches would take it for queued.
    const auto forget = [this, &song] {
        std::lock_guard<std::mutex> l(m_itemsLock);
        m_tempDownItems.removeOne(song);
    };
    {
        std::lock_guard<std::mutex> l(m_itemsLock);
        // Entered before the address is looked up, so a batch running meanwhile sees that the song
        // is on its way.
        m_tempDownItems.append(song);
    }
    song->changeSongURLForDownload();
    if (song->songURL().isEmpty()) {
        notifyDownInfo(DownloadNotice::NoURL, QVariant::fromValue(song));
        forget();
        return 1;
    }
    song->setFileName(DealFileName(song->fileName()));
    const QString name = MXCommonTools::createFileNameFromSongInfo(song.get());
    if (isAlreadyLocal(song, name)) {
        notifyDownInfo(DownloadNotice::AlreadyLocal);
        forget();
        return 3;
    }
    // The variant that leaves out the songs being added is needed: this song is one of them since
    // the start of the method, and would find itself.
    if (isDownFileEixstInTaskQueueWithoutTempTask(song)) {
        notifyDownInfo(DownloadNotice::AlreadyQueued);
        forget();
        return 2;
    }
    DownloadReports::sendActive();
    const DownTaskPtr task = newTask(song, name, false);
    // Queued only once its rows are kept, so that it is still there at the next start.
    if (!DownTaskStore::addTasksToBothDB({task})) {
        notifyDownInfo(DownloadNotice::NotKept, 1);
        forget();
        return 4;
    }
    insertNewTask(task);
    ++m_currentDowningTaskCount;
    notifyDownInfo(DownloadNotice::Queued, song->fileName());
    notifyDownInfo(DownloadNotice::SingleQueued, QVariant::fromValue(task));
    // Starts this very task, not the first waiting one, and only when nothing else is being
    // transferred or set up.
    if (requestCount() < 1 && !m_isWaitingForCache)
        innerStartDownTask(task);
    m_isWaitingForCache = false;
    forget();
    return 0;
}

// --- Queries ---

int DownloadMgr::allTaskCount() const
{
    std::lock_guard<std::mutex> l(m_itemsLock);
    return int(m_downItems.size());
}

int DownloadMgr::finishTaskCount() const
{
    std::lock_guard<std::mutex> l(m_itemsLock);
    return int(m_downFinishItems.size());
}

QList<DownTaskPtr> DownloadMgr::allDownTask() const
{
    // Gives out a copy of the list, so callers can walk it without the lock and call methods that
    // take it, while other threads add or remove tasks.
    std::lock_guard<std::mutex> l(m_itemsLock);
    return m_downItems;
}

QList<DownTaskPtr> DownloadMgr::finishDownTask() const
{
    std::lock_guard<std::mutex> l(m_itemsLock);
    return m_downFinishItems;
}

int DownloadMgr::workingTaskCount() const
{
    int n = 0;
    for (const DownTaskPtr& t : allDownTask())
        n += t->downStatus == DownTask::Running ? 1 : 0;
    return n;
}

DownTaskPtr DownloadMgr::workingTask() const
{
    for (const DownTaskPtr& t : allDownTask())
        if (t->downStatus == DownTask::Running)
            return t;
    return nullptr;
}

int DownloadMgr::downTaskIndex(const DownTaskPtr& task) const
{
    std::lock_guard<std::mutex> l(m_itemsLock);
    // Answers -1 for a task that is not in the list.
    return int(m_downItems.indexOf(task));
}

bool DownloadMgr::isTaskInDownTaskQueue(const DownTaskPtr& task) const { return isInDownItems(task.get()); }

bool DownloadMgr::isInDownItems(const DownTask* task) const
{
    std::lock_guard<std::mutex> l(m_itemsLock);
    // Only addresses are compared, so the pointer passed in is not followed.
    for (const DownTaskPtr& t : m_downItems)
        if (t.get() == task)
            return true;
    return false;
}

int DownloadMgr::requestCount() const
{
    int slot;
    {
        std::lock_guard<std::mutex> l(m_queueLock);
        slot = int(m_newDownqueue.size());
    }
    // Set-ups count too, since for a while a started song has no transfer yet: with an empty slot
    // and queue and one set-up the sum is 1, and an added song starts no second download. A song
    // whose set-up is just ending may count twice, which does not matter to the checks for less
    // than 1 in the adding code.
    return slot + m_downQueue->count() + m_setups;
}

DownTaskPtr DownloadMgr::finishItemByIndex(int index) const
{
    std::lock_guard<std::mutex> l(m_itemsLock);
    // An index outside the list yields null, so a stale index from a caller does no harm here.
    return index >= 0 && index < m_downFinishItems.size() ? m_downFinishItems.at(index) : nullptr;
}

quint32 DownloadMgr::fileSizeForDownloadType(const DownTask* task)
{
    const SongInfoPtr s = task ? task->songInfo() : nullptr;
    if (!s)
        return 0;
    // Kinds without a case of their own fall back to the song's plain file size.
    switch (task->downItemFileType.load()) {
    case SongInfo::KindMp3: return s->mp3FileSize();
    case SongInfo::KindM4a: return s->m4aFileSize();
    case SongInfo::KindSuperMp3: return s->superMp3Size();
    default: return s->fileSize();
    }
}

bool DownloadMgr::isDownFileEixstInTaskQueueWithoutTempTask(const SongInfoPtr& song) const
{
    // A null hash answers false, so a song without one is not recognised as a duplicate by this
    // check.
    if (!song || song->strFileHash().isNull())
        return false;
    std::lock_guard<std::mutex> l(m_itemsLock);
    for (const DownTaskPtr& t : m_downItems)
        if (isTaskOfSong(*t, *song))
            return true;
    return false;
}

bool DownloadMgr::isDownFileEixstInTaskQueue(const SongInfoPtr& song) const
{
    if (isDownFileEixstInTaskQueueWithoutTempTask(song))
        return true;
    // The lock is taken only now because the call above takes and releases it itself. Songs being
    // added are compared by pointer: another object for the same song does not match.
    std::lock_guard<std::mutex> l(m_itemsLock);
    return song && m_tempDownItems.contains(song);
}

bool DownloadMgr::isSuperMp3DownFileEixstInTaskQueueByHash(const QString& hash) const
{
    if (hash.isNull())
        return false;
    std::lock_guard<std::mutex> l(m_itemsLock);
    if (m_downItems.isEmpty())
        return false;
    for (const DownTaskPtr& t : m_downItems)
        if (MXCommonTools::isHashEqual(hash, t->songInfo()->superMp3Hash()) && t->downItemFileType == SongInfo::KindSuperMp3)
            return true;
    for (const SongInfoPtr& s : m_tempDownItems)
        if (MXCommonTools::isHashEqual(hash, s->superMp3Hash()) && s->downloadFileType() == SongInfo::KindSuperMp3)
            return true;
    return false;
}

// --- Running ---

DownTaskPtr DownloadMgr::firstWaitingTask() const
{
    // List order is the priority: tasks of this run stand at the head and so come before the
    // loaded ones.
    for (const DownTaskPtr& t : allDownTask())
        if (t->downStatus == DownTask::Waiting)
            return t;
    return nullptr;
}

void DownloadMgr::startNextTask()
{
    if (const DownTaskPtr next = firstWaitingTask())
        innerStartDownTask(next);
}

void DownloadMgr::innerStartDownTask(const DownTaskPtr& task)
{
    if (!task)
        return;
    const double progress = task->downProgress;
    m_downloadStartProgress = progress;
    m_downloadStartTime = platform::Clock::shared()->nowSeconds();
    // A progress of 0 is a fresh start and -1 a failed download tried again. The request is
    // counted at every start from 0, but the real-time start is left out when earlier attempts
    // failed. A download resumed at, say, 0.4 reports neither.
    if (progress == 0) {
        DownloadReports::countRequest();
        if (task->attenptTimesWhenFail == 0)
            DownloadReports::realtimeStart();
    } else if (progress == -1.0) {
        DownloadReports::realtimeStart();
    }
    // Refused outside the service region: the task keeps its state.
    if (isRegionRefused(task))
        return;
    {
        // Until its set-up has queued the transfer the task counts as waiting, so a pause that
        // comes while the song's address is looked up holds it.
        std::lock_guard<std::mutex> l(m_queueLock);
        task->downStatus = DownTask::Waiting;
    }
    auto self = shared_from_this();
    // Raised before the job is handed over, so requestCount() already sees the song while its job
    // waits for the thread.
    ++m_setups;
    // Each song's set-up, after the song before it finished, goes to the thread kept for it.
    m_threads.runOnKept([self, task] {
        if (task->downMode == DownTask::kSegmentMode)
            self->segments().setUp(task);
        else
            self->innerStartDownTaskThreadProcHttp(task);
        // Lowered after the set-up has returned; a transfer it queued is by then counted through
        // the queue or the slot, so the song does not drop out of requestCount() in between.
        --self->m_setups;
    });
}

DownTaskPtr DownloadMgr::taskOfRequest(const std::shared_ptr<SongFileRequest>& request) const
{
    // The owner serves as an address to compare and is not followed, so a request whose task has
    // left the list simply yields null.
    const void* owner = request ? request->owner() : nullptr;
    std::lock_guard<std::mutex> l(m_itemsLock);
    for (const DownTaskPtr& t : m_downItems)
        if (t.get() == owner)
            return t;
    return nullptr;
}

void DownloadMgr::cancelDownRequest(const std::shared_ptr<SongFileRequest>& request)
{
    if (!request)
        return;
    // The task is looked up before the request is cancelled and detached, so the lookup does not
    // depend on what those calls leave behind.
    const DownTaskPtr task = taskOfRequest(request);
    request->cancel();
    request->detach();
    if (task) {
        // The song gives way to another one and is set to waiting, not paused, so
        // firstWaitingTask() can pick it up again later.
        task->downStatus = DownTask::Waiting;
        notifyDownInfo(DownloadNotice::Paused, QVariant::fromValue(task));
    }
}

void DownloadMgr::stopSegmentDownload(const DownTaskPtr& task, bool onThread)
{
    // Stopping never starts the engine.
    const QString url = task->songInfo()->songURL();
    // The address is copied into the job, which may run after the task has been deleted.
    const auto stop = [url] {
        if (const auto p2p = P2PMgr::current())
            p2p->stopDownload(url);
    };
    // Callers that hold m_queueLock, such as deleteDownTask, ask for a thread, so the engine is
    // not called under that lock. pauseAllDownTask stops directly, after releasing it.
    if (onThread)
        runDetached(stop);
    else
        stop();
}

void DownloadMgr::startOrPauseDownTask(const DownTaskPtr& task)
{
    if (!task || !isInDownItems(task.get()))
        return;
    DownTaskPtr cur;
    {
        std::lock_guard<std::mutex> l(m_queueLock);
        // The slot is emptied in the same locked step that reads it, so two callers cannot both
        // take the same task.
        cur = takeSegmentSlot();
    }
    if (cur) {
        stopSegmentDownload(cur, true);
        cur->downStatus = DownTask::Paused;
        notifyDownInfo(DownloadNotice::Paused, QVariant::fromValue(cur));
        // An equal address means the user chose the download that was just running, so it stays
        // paused. Any other song starts in its place.
        if (cur->songInfo()->songURL() != task->songInfo()->songURL())
            innerStartDownTask(task);
        return;
    }
    // Without a segment download there are three cases: an empty queue starts the task with its
    // failed attempts forgotten, a queue without this task puts its first request back to waiting
    // and starts the task, and a request of its own is paused.
    const auto own = m_downQueue->requestFor(task.get());
    if (m_downQueue->isEmpty()) {
        task->attenptTimesWhenFail = 0;
        innerStartDownTask(task);
    } else if (!own) {
        cancelDownRequest(m_downQueue->requests().value(0));
        innerStartDownTask(task);
    } else {
        own->cancel();
        own->detach();
        task->downStatus = DownTask::Paused;
        // Saves how far the download got, so that the next start of the program can resume from
        // there.
        DownTaskStore::updateTaskProgressToDB(task.get());
        notifyDownInfo(DownloadNotice::Paused, QVariant::fromValue(task));
    }
}

void DownloadMgr::startAllDownTask()
{
    const QList<DownTaskPtr> items = allDownTask();
    // Paused and failed tasks become waiting too, so each gets its turn after the one started
    // below.
    for (const DownTaskPtr& t : items)
        if (t->downStatus != DownTask::Running)
            t->downStatus = DownTask::Waiting;
    // The slot is read into a local and the lock released, because innerStartDownTask takes the
    // same lock.
    bool slotEmpty;
    {
        std::lock_guard<std::mutex> l(m_queueLock);
        slotEmpty = m_newDownqueue.isEmpty();
    }
    if (slotEmpty && !items.isEmpty())
        innerStartDownTask(items.first());
}

void DownloadMgr::pauseAllDownTask()
{
    // Marked under the queue lock, so a set-up either queued its request before (cancelled
    // below) or finds its task paused and queues nothing.
    QList<std::shared_ptr<SongFileRequest>> requests;
    QList<DownTaskPtr> slot;
    const QList<DownTaskPtr> items = allDownTask();
    {
        std::lock_guard<std::mutex> l(m_queueLock);
        for (const DownTaskPtr& t : items)
            t->downStatus = DownTask::Paused;
        // Requests and slot are copied under the lock and stopped after it is released; the copies
        // keep them alive meanwhile.
        requests = m_downQueue->requests();
        slot = m_newDownqueue;
    }
    for (const auto& request : requests) {
        const DownTaskPtr task = taskOfRequest(request);
        request->cancel();
        request->detach();
        // Set once more after the cancel, in case the status changed between the marking above and
        // this point.
        if (task)
            task->downStatus = DownTask::Paused;
    }
    for (const DownTaskPtr& t : slot) {
        t->downStatus = DownTask::Paused;
        stopSegmentDownload(t, false);
    }
    // Written after everything has been told to stop, for all the tasks and not just those that
    // were running.
    for (const DownTaskPtr& t : items)
        DownTaskStore::updateTaskProgressToDB(t.get());
    notifyDownInfo(DownloadNotice::AllPaused);
}

void DownloadMgr::startOrPauseAllDownTask()
{
    // The flag alone decides the direction: the states of the tasks are not looked at, and pausing
    // or starting a single task does not change it.
    if (!m_bAllTaskStartFlag) {
        startAllDownTask();
        m_bAllTaskStartFlag = true;
    } else {
        pauseAllDownTask();
        m_bAllTaskStartFlag = false;
    }
}

// --- Deleting ---

void DownloadMgr::removeFromDownItems(const DownTaskPtr& task)
{
    std::lock_guard<std::mutex> l(m_itemsLock);
    // A task that is not listed leaves the index alone, so a second removal of the same task does
    // not shift it.
    if (!m_downItems.removeOne(task))
        return;
    // With an index of 3, removing a task of this run gives 2, while removing a loaded task leaves
    // 3, since that one lies behind the index. The test for above 0 covers a reload, which sets
    // the index back to 0.
    if (task->isAddThisTime && m_insertIndex > 0)
        --m_insertIndex;
}

void DownloadMgr::deleteDownTask(const DownTaskPtr& task)
{
    if (!task)
        return;
    // The rows go first, then the transfer, the list entry and the temporary file.
    DownTaskStore::deleteTaskFromDB(task.get());
    DownTaskStore::deleteTaskFromCopyDB(task.get());
    bool wasRunning = false;
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        const DownTaskPtr slot = m_newDownqueue.value(0);
        // The slot is matched by address, not by pointer. The request queue is searched only when
        // the slot is empty.
        if (slot && slot->songInfo()->songURL() == task->songInfo()->songURL()) {
            stopSegmentDownload(slot, true);
            m_newDownqueue.clear();
            wasRunning = true;
        } else if (!slot) {
            if (const auto request = m_downQueue->requestFor(task.get())) {
                request->cancel();
                request->detach();
                wasRunning = true;
            }
        }
    }
    removeFromDownItems(task);
    removeTempFile(task.get());
    notifyDownInfo(DownloadNotice::Deleted);
    // Must come after the removal from the list, or the deleted task could be picked as the next
    // one, and after m_queueLock is released, since the start takes it.
    if (wasRunning)
        startNextTask();
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED"));
}

void DownloadMgr::deleteDownTaskArray(const QList<DownTaskPtr>& tasks)
{
    bool anyRunning = false;
    // The rows of all the tasks go in one transaction, before the loop stops the transfers one by
    // one.
    DownTaskStore::deleteTasksFromBothDB(tasks);
    for (const DownTaskPtr& task : tasks) {
        if (!task)
            continue;
        {
            std::lock_guard<std::mutex> q(m_queueLock);
            // Here the request queue is asked first and the slot second, so a slot in use does not
            // keep a task's request from being cancelled.
            if (const auto request = m_downQueue->requestFor(task.get())) {
                request->cancel();
                request->detach();
                anyRunning = true;
            } else if (const DownTaskPtr slot = m_newDownqueue.value(0);
                       slot && slot->songInfo()->songURL() == task->songInfo()->songURL()) {
                stopSegmentDownload(slot, true);
                m_newDownqueue.clear();
                anyRunning = true;
            }
        }
        removeFromDownItems(task);
        removeTempFile(task.get());
    }
    // One notice stands for the whole array, and none is sent while m_isDeletingDowningTask is
    // set.
    if (!m_isDeletingDowningTask)
        notifyDownInfo(DownloadNotice::Deleted);
    if (anyRunning)
        startNextTask();
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("LOCAL_MUSIC_COUNT_CHANGED"));
}

bool DownloadMgr::deleteDownTaskByIndex(int index)
{
    // The index is applied to a copy of the list, and the deletion then goes by the task itself,
    // so a change of the list in between cannot direct it at another task.
    const QList<DownTaskPtr> items = allDownTask();
    if (index < 0 || index >= items.size())
        return false;
    deleteDownTask(items.at(index));
    return true;
}

void DownloadMgr::deleteFinsihDownTask(const DownTaskPtr& task) { deleteFinishDownTasks({task}); }

void DownloadMgr::deleteFinishDownTasks(const QList<DownTaskPtr>& tasks)
{
    QList<DownTaskPtr> doomed;
    for (const DownTaskPtr& t : tasks)
        if (t)
            doomed << t;
    if (doomed.isEmpty())
        return;
    // Rows that stay are only logged: the tasks still leave the list below.
    if (const qsizetype left = DownTaskStore::deleteEachTaskFromBothDB(doomed).count(false))
        qCWarning(lcDownload) << "the rows of" << left << "of" << doomed.size() << "deleted finished downloads stay";
    // Collecting the addresses first lets a single pass over the finished list remove them all.
    QSet<const DownTask*> gone;
    for (const DownTaskPtr& t : doomed) {
        OfflineFileManager::defaultManager()->localTaskDidDelete(t);
        gone.insert(t.get());
    }
    {
        std::lock_guard<std::mutex> l(m_itemsLock);
        m_downFinishItems.removeIf([&gone](const DownTaskPtr& t) { return gone.contains(t.get()); });
    }
    if (m_isDeletingDowningTask)
        return;
    // Observers get one notice for each deleted task, not one for the batch.
    for (qsizetype i = 0; i < doomed.size(); ++i)
        notifyDownInfo(DownloadNotice::FinishedDeleted);
}

void DownloadMgr::deleteFinishDownTaskByHash(const QString& hash) { deleteFinishDownTasksByHashes({hash}); }

void DownloadMgr::deleteFinishDownTasksByHashes(const QStringList& hashes)
{
    // The finished downloads of each hash, first listed first; looked up once for all the
    // hashes (a pass over the whole list for each of thousands of deleted songs added up).
    QHash<QString, QList<DownTaskPtr>> byHash;
    for (const DownTaskPtr& t : finishDownTask()) {
        // Folding the case on both sides lets "AB12" match "ab12".
        const QString hash = t->songInfo()->strFileHash();
        if (!hash.isNull())
            byHash[hash.toCaseFolded()].append(t);
    }
    QList<DownTaskPtr> doomed;
    for (const QString& hash : hashes) {
        if (hash.isNull())
            continue;
        const auto found = byHash.find(hash.toCaseFolded());
        // Each mention of a hash takes one task from its list: a hash given once deletes the first
        // of two finished downloads, and given twice deletes both. Hashes without a task are
        // passed over.
        if (found != byHash.end() && !found->isEmpty())
            doomed << found->takeFirst();
    }
    deleteFinishDownTasks(doomed);
}

void DownloadMgr::deleteAllFinishDownTask()
{
    QList<DownTaskPtr> finished;
    {
        std::lock_guard<std::mutex> l(m_itemsLock);
        // The swap empties the list in one step, so the slow database work runs without the lock,
        // and a download that finishes meanwhile enters the new list and is not deleted.
        finished.swap(m_downFinishItems);
    }
    DownTaskStore::deleteEachTaskFromBothDB(finished);
    for (const DownTaskPtr& t : finished)
        OfflineFileManager::defaultManager()->localTaskDidDelete(t);
    if (!finished.isEmpty())
        notifyDownInfo(DownloadNotice::HistoryDeleted);
}

void DownloadMgr::deleteDownTaskHistory()
{
    // Works on the copy table only: the list of finished tasks in memory is not touched here.
    DownTaskStore::deleteAllFinishDownTaskFromCopyDB();
    notifyDownInfo(DownloadNotice::HistoryDeleted);
}

// --- Segment slot ---

DownTaskPtr DownloadMgr::p2pDowningTaskForURL(const QString& url) const
{
    // Takes no lock, like the two methods below: the caller must hold m_queueLock, as
    // startOrPauseDownTask does around takeSegmentSlot().
    for (const DownTaskPtr& t : m_newDownqueue)
        if (t->songInfo()->songURL() == url)
            return t;
    return nullptr;
}

// Replaces whatever was in the slot, so it holds one task afterwards; a transfer of the earlier
// task is not stopped here.
void DownloadMgr::setSegmentSlot(const DownTaskPtr& task) { m_newDownqueue = {task}; }

DownTaskPtr DownloadMgr::takeSegmentSlot()
{
    // Yields null when the slot is empty. Taking the task out does not stop its transfer, which is
    // left to the caller.
    const DownTaskPtr t = m_newDownqueue.value(0);
    m_newDownqueue.clear();
    return t;
}
