/*
 * Gives each playback test a clean start and short ways to build songs and queues. The queue
 * owners and play flags are shared by the whole process, so they are reset both before and after a
 * test. In between, the fake engine stands in as the engine instance and the names of six
 * notifications are gathered in the order they are posted. A derived fixture that overrides the
 * set-up or tear-down has to call the one here too.
 */
#pragma once

#include "FakePlayEngine.h"

#include "foundation/MXCommonTools.h"
#include "platform/NotificationCenter.h"
#include "playback/CasualSongListArray.h"
#include "playback/PlayFlags.h"
#include "playback/PlayMgr.h"
#include "playback/PlayQueueMgr.h"
#include "playback/RandomPlayQueue.h"
#include "playback/RemmenbPlayListTool.h"
#include "support/TempHome.h"

#include <QStringList>

#include <gtest/gtest.h>

// Every queue owner and play flag as at start.
inline void resetPlayQueues()
{
    PlayQueueMgr::reset();
    RandomPlayQueue::reset();
    CasualSongListArray::reset();
    PlayMgr::reset();
    RemmenbPlayListTool::reset();
    MXCommonTools::resetFirstListPlay();
    g_isFirstPlayLocalMusic = false;
    g_isFirstClickPlaylMusic = false;
    g_playListType = 0;
    g_isplaymv = false;
}

// A home of its own, fresh queue owners, a fake engine and a log of the notifications posted.
class QueueFixture : public ::testing::Test {
protected:
    // Playing a list reads the settings and the service's configuration, which are copied into
    // the home on first use.
    TempHome home;
    // Built after the home and destroyed before it, as members go in reverse order.
    FakePlayEngine engine;
    QStringList posted;

    void SetUp() override
    {
        resetAll();
        PlayEngine::setInstance(&engine);
        for (const char* name : {"show_music_title", "CASUAL_SONG_REQUEST", "play_queue_content_changed",
                                 "play_mode_enable", "is_connect_net", "cannot_play_later_for_radio_playing"}) {
            // The fixture's address is the key for all six names, so a single removal in TearDown
            // drops them all.
            platform::NotificationCenter::defaultCenter()->addObserver(
                QString::fromLatin1(name), this, [this](const QString& n, const QVariantMap&) { posted << n; });
        }
    }

    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        // The engine dies with the fixture, so the global pointer to it must go first.
        PlayEngine::setInstance(nullptr);
        resetAll();
    }

    static void resetAll() { resetPlayQueues(); }

    static SongInfoPtr song(const QString& name, const QString& hash = {}, const QString& url = {})
    {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(name);
        s->setMusictitle(name);
        // Only a null string takes the default: song("s1") gets "hash-s1" and "/music/s1.mp3",
        // while an empty but non-null hash or address is kept as given.
        s->setStrFileHash(hash.isNull() ? QStringLiteral("hash-") + name : hash);
        s->setSongURL(url.isNull() ? QStringLiteral("/music/") + name + QStringLiteral(".mp3") : url);
        s->setStoreType(2);
        return s;
    }

    static QList<SongInfoPtr> songs(int n, const QString& prefix = QStringLiteral("s"))
    {
        QList<SongInfoPtr> list;
        for (int i = 0; i < n; ++i)
            list << song(prefix + QString::number(i));
        return list;
    }

    // A new normal queue of the songs at the index.
    static PlayQueuePtr normalQueue(const QList<SongInfoPtr>& list, int index)
    {
        auto q = PlayQueueMgr::playQueueMgr()->buildPlayQueue(0);
        q->addSongs(list);
        // Set after the songs are added, so the index refers to a song the queue already holds.
        q->setCurPlayIndex(index);
        return q;
    }

    static QStringList names(const QList<SongInfoPtr>& list)
    {
        QStringList out;
        // A null entry keeps its place in the list, so positions still match when two lists are
        // compared.
        for (const auto& s : list)
            out << (s ? s->fileName() : QStringLiteral("<none>"));
        return out;
    }
    static QString nameOf(const SongInfoPtr& s) { return s ? s->fileName() : QStringLiteral("<none>"); }
};
