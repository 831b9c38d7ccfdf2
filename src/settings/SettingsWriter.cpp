#include "settings/SettingsWriter.h"

#include "platform/AppHome.h"
#include "platform/DiskSync.h"
#include "platform/KeptFile.h"
#include "settings/SettingsLog.h"

#include <QFile>
#include <QHash>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <time.h>

using platform::KeptFile;

namespace {

// What waits to be put in place at a path: a file written whole beside it, or the content's
// maker, which the thread calls to write that file.
struct Entry {
    QString file;
    SettingsWriter::Content content;
    KeptFile::Access access = KeptFile::Access::Default;
    bool sync = true;
    SettingsWriter::Done done;
    std::chrono::steady_clock::time_point due; // not taken before, unless a flush hurries it
};

struct Staged {
    QString path;
    Entry entry;
    quint64 id = 0;
};

struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<QString> order;        // paths waiting, each once, in the order first queued
    QHash<QString, Entry> latest;     // path -> its latest content, while waiting
    std::optional<Staged> syncing;    // taken by the thread: being written or waiting for the disk
    quint64 taken = 0;                // entries the thread has taken
    std::thread thread;
    unsigned generation = 0;          // a thread whose generation is past ends
    bool running = false;
    int hurried = 0;                  // flushes waiting: every entry is due
};

// Content made on the writer's thread waits this long after it was first queued: the settings
// one step stores one after another (a log-in stores seven) are then made into one file, and the
// making, long for a remembered queue, comes after the step's own work.
constexpr std::chrono::milliseconds kGatherTime{800};

constexpr std::chrono::seconds kBeforeHomeChangeWait{2};

// Files queued or being synced; read without the lock by the crash handler.
std::atomic<int> g_queued{0};

// Never destroyed: a thread the quit left in a sync of a hanging disk may still come back to it
// while exit() destroys static objects.
State& state()
{
    static State* s = new State;
    return *s;
}

// The file of an entry whose content is made here: written whole beside path; null (logged by
// KeptFile) when it could not be.
QString stageMade(const QString& path, const Entry& entry)
{
    return KeptFile::stage(path, entry.content(), nullptr, entry.access);
}

// Under the lock. The staged file's content is what the disk takes; a failed write or rename
// keeps the old file (logged by KeptFile). The entry's owner hears whether it is in place.
void putInPlace(const QString& path, const Entry& entry)
{
    const bool placed = !entry.file.isNull() && KeptFile::commitStaged(entry.file, path, false);
    --g_queued;
    if (entry.done)
        entry.done(placed);
}

void run(State& s, unsigned generation)
{
    std::unique_lock lock(s.lock);
    for (;;) {
        s.changed.wait(lock, [&] { return s.generation != generation || !s.order.empty(); });
        if (s.generation != generation)
            return;
        const auto due = s.latest.value(s.order.front()).due;
        if (s.hurried == 0 && std::chrono::steady_clock::now() < due) {
            s.changed.wait_until(lock, due); // or until something changes: looked at again
            continue;
        }
        const QString path = s.order.front();
        s.order.pop_front();
        s.syncing = Staged{path, s.latest.take(path), ++s.taken};
        Staged taken = *s.syncing;
        lock.unlock();
        if (taken.entry.content)
            taken.entry.file = stageMade(path, taken.entry);
        const bool synced = taken.entry.file.isNull() || !taken.entry.sync || platform::DiskSync::file(taken.entry.file);
        lock.lock();
        // A flush that could wait no longer has put it in place already, or let it go for newer
        // content of its path.
        if (s.syncing && s.syncing->id == taken.id) {
            if (!synced)
                qCWarning(lcSettings) << taken.path << "may not have reached the disk; put in place all the same";
            putInPlace(taken.path, taken.entry);
            s.syncing.reset();
        } else if (!taken.entry.file.isNull()) {
            KeptFile::dropStaged(taken.entry.file); // made while the flush went on without it
        }
        s.changed.notify_all();
    }
}

// Under the lock.
void startIfIdle(State& s)
{
    if (s.running)
        return;
    if (s.thread.joinable())
        s.thread.join(); // ended at the last stop
    s.running = true;
    s.thread = std::thread(run, std::ref(s), s.generation);
}

// A test's home is removed after it is given up: what is queued for it goes in place before.
void flushBeforeTheHomeChanges()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::AppHome::setBeforeOverrideChange([] { SettingsWriter::flush(kBeforeHomeChangeWait); });
    });
}

// Under the lock: whether content for path waits to be put in place.
bool pendingFor(const State& s, const QString& path)
{
    return s.latest.contains(path) || (s.syncing && s.syncing->path == path);
}

// Under the lock: the entry takes the place of what waits for path, or joins the order.
void enqueue(State& s, const QString& path, Entry entry)
{
    auto it = s.latest.find(path);
    if (it != s.latest.end()) {
        // Not taken yet: the newer content replaces it in its place of the order.
        if (!it->file.isNull())
            KeptFile::dropStaged(it->file);
        *it = std::move(entry);
        return;
    }
    s.latest.insert(path, std::move(entry));
    s.order.push_back(path);
    ++g_queued;
    startIfIdle(s);
    s.changed.notify_all();
}

// Under the lock: everything queued goes in place now, in order, without waiting for the disk;
// content still to be made is made here. One the thread is making is left to it, unless newer
// content for its path waits: that goes in place here, and the older one, put in place after it
// by the thread, would undo it. Let go of, it is dropped by the thread as a replaced one is.
void putAllInPlace(State& s)
{
    if (s.syncing && !s.syncing->entry.content) {
        putInPlace(s.syncing->path, s.syncing->entry);
        s.syncing.reset();
    } else if (s.syncing && s.latest.contains(s.syncing->path)) {
        --g_queued;
        s.syncing.reset();
    }
    for (const QString& path : s.order) {
        Entry entry = s.latest.take(path);
        if (entry.content)
            entry.file = stageMade(path, entry);
        putInPlace(path, entry);
    }
    s.order.clear();
}

} // namespace

bool SettingsWriter::write(const QString& path, const QByteArray& content)
{
    flushBeforeTheHomeChanges();
    // Written before the lock: the bytes go to the page cache, the wait for the disk comes later.
    const QString file = KeptFile::stage(path, content);
    if (file.isNull())
        return false;
    State& s = state();
    std::lock_guard lock(s.lock);
    enqueue(s, path, Entry{file, {}, KeptFile::Access::Default, true, {}, {}});
    return true;
}

void SettingsWriter::writeLater(const QString& path, Content content, KeptFile::Access access, Done done)
{
    flushBeforeTheHomeChanges();
    State& s = state();
    std::lock_guard lock(s.lock);
    const auto due = std::chrono::steady_clock::now() + kGatherTime;
    auto waiting = s.latest.constFind(path);
    // Content queued again keeps the time it was first queued by: a path stored again and again
    // is still made at the latest then.
    enqueue(s, path,
            Entry{QString(), std::move(content), access, false, std::move(done),
                  waiting != s.latest.constEnd() ? waiting->due : due});
}

bool SettingsWriter::writeIfAbsent(const QString& path, const QByteArray& content)
{
    flushBeforeTheHomeChanges();
    if (isPending(path) || QFile::exists(path))
        return true;
    const QString file = KeptFile::stage(path, content);
    if (file.isNull())
        return false;
    State& s = state();
    std::lock_guard lock(s.lock);
    // Looked at again under the lock, under which the thread also puts files in place: a file
    // queued and put in place since the look above is not replaced by the default.
    if (pendingFor(s, path) || QFile::exists(path)) {
        KeptFile::dropStaged(file);
        return true;
    }
    enqueue(s, path, Entry{file, {}, KeptFile::Access::Default, true, {}, {}});
    return true;
}

bool SettingsWriter::readPending(const QString& path, const std::function<void(const QString&)>& read)
{
    State& s = state();
    std::lock_guard lock(s.lock);
    QString file = s.latest.value(path).file;
    if (file.isNull() && s.syncing && s.syncing->path == path)
        file = s.syncing->entry.file;
    if (file.isNull())
        return false;
    read(file);
    return true;
}

bool SettingsWriter::isPending(const QString& path)
{
    State& s = state();
    std::lock_guard lock(s.lock);
    return pendingFor(s, path);
}

bool SettingsWriter::flush(std::chrono::milliseconds bound, bool stop)
{
    State& s = state();
    std::unique_lock lock(s.lock);
    ++s.hurried;
    s.changed.notify_all();
    const bool synced = s.changed.wait_for(lock, bound, [&] { return s.order.empty() && !s.syncing; });
    --s.hurried;
    if (!synced) {
        qCWarning(lcSettings) << "the disk took no settings file for" << bound.count()
                              << "ms: the rest is put in place without waiting for it";
        putAllInPlace(s);
    }
    if (stop && s.running) {
        ++s.generation;
        s.running = false;
        s.changed.notify_all();
        std::thread thread = std::move(s.thread);
        lock.unlock();
        if (synced) {
            thread.join(); // idle: it ends at once
        } else {
            qCWarning(lcSettings) << "the settings writer still waits for the disk; the process's end ends it";
            thread.detach();
        }
    }
    return synced;
}

void SettingsWriter::awaitInSignalHandler(int boundMs)
{
    constexpr int kStepMs = 10;
    for (int waited = 0; g_queued.load() > 0 && waited < boundMs; waited += kStepMs) {
        struct timespec step = {0, kStepMs * 1000000L};
        nanosleep(&step, nullptr);
    }
}
