/*
 * Wraps each opened file in a small struct that holds a pointer to the real file, and forwards
 * every file method to it through one table, with a count added in front of the sync. The
 * constructor copies the current default file system, changes its name, file size and open call,
 * and registers the copy as the default; the destructor puts the real one back. The counter and
 * the real file system are static, so only one object may live at a time: a second would take the
 * first for the real one, and openFile would then call itself without end.
 */
#pragma once

#include <sqlite3.h>

#include <atomic>

// A disk that counts its syncs: while the object lives it is SQLite's default file system, in
// front of the one it replaces, and counts the syncs of the files opened through it (a commit
// waits for one or more). Files opened through it must be closed before it ends.
class CountedSyncs {
public:
    CountedSyncs()
    {
        s_real = sqlite3_vfs_find(nullptr);
        // Everything not changed below, such as deleting a file or telling the time, stays the
        // real file system's own function.
        m_vfs = *s_real;
        m_vfs.zName = "counted-syncs";
        // SQLite allocates this many bytes for each file it opens. The wrapper takes the front and
        // the real file the rest: with a 16-byte wrapper, the real file starts at byte 16.
        m_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        // The copy brought along the real one's link in SQLite's list; registering sets a new one.
        m_vfs.pNext = nullptr;
        m_vfs.xOpen = &openFile;
        s_syncs = 0;
        // The 1 makes this the default, so that a connection naming no file system opens its files
        // here.
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~CountedSyncs()
    {
        // SQLite holds the address of m_vfs, so it must let go of it before the member is
        // destroyed.
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    // A copy would hold an m_vfs that SQLite never registered, and its destructor would restore
    // the default too early.
    CountedSyncs(const CountedSyncs&) = delete;
    CountedSyncs& operator=(const CountedSyncs&) = delete;

    // Syncs since this object was made, summed over all its files and threads.
    int syncs() const { return s_syncs; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* counted = reinterpret_cast<File*>(file);
        counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
        const int rc = s_real->xOpen(s_real, name, counted->real, flags, outFlags);
        // SQLite closes a file only if its methods are set, even after a failed open. Mirroring
        // the real file's null or non-null pointer keeps that rule for the real file too.
        counted->base.pMethods = counted->real->pMethods ? methods(counted->real->pMethods) : nullptr;
        return rc;
    }

    // The real file's methods, its syncs counted. Made once: files open on several threads use
    // them (SQLite's files here share one set of methods).
    static const sqlite3_io_methods* methods(const sqlite3_io_methods* of)
    {
        static const sqlite3_io_methods made = counting(of);
        return &made;
    }

    static sqlite3_io_methods counting(const sqlite3_io_methods* of)
    {
        sqlite3_io_methods m = *of;
        m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); };
        m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
        m.xSync = [](sqlite3_file* f, int flags) {
            // Counted before the call, so a sync that fails counts as well.
            ++s_syncs;
            return real(f)->pMethods->xSync(real(f), flags);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
        m.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
        // SQLite uses the shared-memory methods only from version 2 of the table and the
        // memory-mapping ones from version 3, so each group is replaced only where the real table
        // has it.
        if (of->iVersion >= 2) {
            m.xShmMap = [](sqlite3_file* f, int p, int s, int e, void volatile** a) {
                return real(f)->pMethods->xShmMap(real(f), p, s, e, a);
            };
            m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); };
            m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            m.xShmUnmap = [](sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); };
        }
        if (of->iVersion >= 3) {
            m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
                return real(f)->pMethods->xFetch(real(f), o, n, p);
            };
            m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); };
        }
        return m;
    }

    static inline sqlite3_vfs* s_real = nullptr;
    static inline std::atomic<int> s_syncs{0};
    sqlite3_vfs m_vfs{};
};
