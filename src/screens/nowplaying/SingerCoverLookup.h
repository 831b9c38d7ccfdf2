#pragma once

#include "playback/NowPlayingCoverLookup.h"
#include "screens/nowplaying/SongImageLogicThreadDelegate.h"

#include <QHash>

// The now-playing information's cover lookup: the singer-picture lookup (SongImageLogic), whose
// answers it hands on to the answer given with each lookup. install() makes one the lookup of
// the process. Main thread only.
class SingerCoverLookup : public NowPlayingCoverLookup, public SongImageLogicThreadDelegate {
public:
    static void install();

    Request GetSongImage(const SongInfoPtr& song, Answer answer, GoesToNet goesToNet) override;
    void CancelGetSongImage(const Request& request) override;
    void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                    int error) override;
    void SongImageLogicThreadGoesToNet(const std::shared_ptr<SongImageLogicThread>& request) override;

private:
    struct Listeners {
        Answer answer;
        GoesToNet goesToNet;
    };
    QHash<const void*, Listeners> m_answers; // by lookup, until it answers or is cancelled
};
