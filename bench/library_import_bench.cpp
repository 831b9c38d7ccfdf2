// Writing 10,000 device songs into the all-music table the way the import does, side by side
// with a bare SQLite batch insert of the same rows (one transaction, one prepared statement).
#include "BenchHome.h"
#include "BenchRun.h"

#include "library/HDLocalSyncMgr.h"
#include "library/SqliteDataPersistence.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kSongs = 10000;

// Builds rows with repeating singers and albums but a distinct name and path each. Song 1000 gets
// Singer 100, Album 100 and a duration of 180 + 40 = 220. Since 900 is a multiple of 300, an album
// always has the same singer.
QList<MusicInfoPtr> deviceSongs()
{
    QList<MusicInfoPtr> songs;
    for (int i = 0; i < kSongs; ++i) {
        auto m = std::make_shared<MusicInfo>();
        m->setSongName(QStringLiteral("Song %1").arg(i));
        m->setArtist(QStringLiteral("Singer %1").arg(i % 300));
        m->setAlbum(QStringLiteral("Album %1").arg(i % 900));
        m->setFileURL(QStringLiteral("ipod-library://item/home/user/Music/%1.mp3").arg(i));
        m->setDuration(180 + i % 120);
        songs.append(m);
    }
    return songs;
}

void BM_ImportWriter(benchmark::State& state)
{
    BenchHome home;
    if (!home.ready()) {
        state.SkipWithError("no library database");
        return;
    }
    // Built before the loop, so that making the songs is not timed.
    const QList<MusicInfoPtr> songs = deviceSongs();
    for (auto _ : state) {
        HDLocalSyncMgr::writeDeviceSongs(songs);
        state.PauseTiming();
        // Counted before the delete, with the clock stopped. Removing the rows afterwards lets the
        // next iteration's count stand for one import alone.
        const int written = ManageAllMusic::iPodcount();
        ManageAllMusic::deleteAllIPodMusic();
        state.ResumeTiming();
        if (written != kSongs) {
            state.SkipWithError("the import did not write every song");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}

// The songs the bare batch wrote, or -1 when they could not be counted.
int deviceRows(sqlite3* db)
{
    sqlite3_stmt* count = nullptr;
    // Stays -1 unless both the prepare and the step succeed, so a failed count can never equal
    // kSongs and stops the benchmark.
    int rows = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM allmusic WHERE musicattribution = 0", -1, &count, nullptr)
            == SQLITE_OK
        && sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int(count, 0);
    // Also runs after a failed prepare, where count is null and finalizing does nothing.
    sqlite3_finalize(count);
    return rows;
}

void BM_BareSqliteBatch(benchmark::State& state)
{
    BenchHome home;
    if (!home.ready()) {
        state.SkipWithError("no library database");
        return;
    }
    const QString file = SqliteDataPersistence::databasePath();
    DataPersistenceFactory::reset(); // the bare connection has the file to itself
    const QList<MusicInfoPtr> songs = deviceSongs();
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    // The prepare is tried only once the file is open. Its six placeholders are the name, singer,
    // album, path, duration and added time; the other columns are constants, with musicattribution
    // 0 marking the rows that deviceRows() counts.
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK
        || sqlite3_prepare_v2(db,
                              "INSERT INTO allmusic (musicname, singer, albumname, musicpath, musichash, musicid, "
                              "musictime, musicattribution, filesize, bitrate, Mp3FileSize, M4aFileSize, AddedTime, "
                              "SuperMp3Hash, SuperMp3FileSize) VALUES (?,?,?,?,'',0,?,0,0,0,0,0,?,'',0)",
                              -1, &insert, nullptr)
            != SQLITE_OK) {
        // The message belongs to the connection, so it is read before the close.
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    for (auto _ : state) {
        // One transaction around all the rows spares a commit for each insert. EXCLUSIVE needs the
        // file free of other connections' locks.
        sqlite3_exec(db, "BEGIN EXCLUSIVE TRANSACTION", nullptr, nullptr, nullptr);
        for (const MusicInfoPtr& m : songs) {
            // The conversion to UTF-8 is part of the timed work. The binds below take lengths in
            // bytes, not characters, and SQLITE_TRANSIENT has SQLite copy the text.
            const QByteArray name = m->songName().toUtf8(), singer = m->artist().toUtf8(), album = m->album().toUtf8(),
                             path = m->fileURL().toUtf8();
            sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, singer.constData(), int(singer.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, album.constData(), int(album.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, path.constData(), int(path.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 5, m->duration());
            sqlite3_bind_double(insert, 6, 1700000000.0);
            sqlite3_step(insert);
            // A stepped statement must be reset before it can be bound again. Old bindings survive
            // the reset, but each pass sets all six anew.
            sqlite3_reset(insert);
        }
        // The commit falls inside the timing, as it is part of the cost of storing the batch.
        sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
        state.PauseTiming();
        const int written = deviceRows(db);
        // Runs after the commit as a transaction of its own, leaving no device rows for the next
        // iteration's count.
        sqlite3_exec(db, "DELETE FROM allmusic WHERE musicattribution = 0", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        if (written != kSongs) {
            state.SkipWithError("the batch did not write every song");
            break;
        }
    }
    // Reached after a break as well. The statement goes first, because sqlite3_close refuses a
    // connection that still has one.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kSongs);
}

} // namespace

// Wall-clock time is used so that waiting on the disk counts, which CPU time would leave out.
BENCHMARK(BM_ImportWriter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSqliteBatch)->Unit(benchmark::kMillisecond)->UseRealTime();
MUBIX_BENCHMARK_MAIN();
