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

    Request GetSongImage(const SongInfoPtr& song, Answer answer) override;
    void CancelGetSongImage(const Request& request) override;
    bool songImageWillGetOnNet(const Request& request) const override;
    void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                    int error) override;

private:
    QHash<const void*, Answer> m_answers; // by lookup, until it answers or is cancelled
};
