#pragma once

#include "library/SongInfo.h"

#include <QString>

#include <functional>
#include <memory>

// The lookup of a song's cover that the now-playing information asks for: the singer-picture
// lookup of the now-playing screens, which installs itself at start-up (the screens lie above
// playback). Until one is installed no cover is asked for. Main thread only.
class NowPlayingCoverLookup {
public:
    // A lookup under way; null when none was started.
    using Request = std::shared_ptr<void>;
    // The lookup, the picture's file name in the image folder and 0, or a null name and a failure
    // code; once, on the main thread, unless the lookup was cancelled.
    using Answer = std::function<void(const Request& request, const QString& image, int error)>;

    virtual ~NowPlayingCoverLookup() = default;

    // Told, on the main thread before the answer, that the picture has to come from the network.
    using GoesToNet = std::function<void(const Request& request)>;

    virtual Request GetSongImage(const SongInfoPtr& song, Answer answer, GoesToNet goesToNet) = 0;
    // Nothing for a null request.
    virtual void CancelGetSongImage(const Request& request) = 0;

    static void install(std::shared_ptr<NowPlayingCoverLookup> lookup);
    static std::shared_ptr<NowPlayingCoverLookup> installed();
};
