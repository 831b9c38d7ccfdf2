/*
 * Lets the playback side ask for a singer's picture through callbacks, while SongImageLogic does
 * the search with this object as its delegate. Each accepted lookup has an entry in m_answers,
 * keyed by the address of its request; the result or a cancellation removes it, the network notice
 * leaves it in place.
 */
#include "screens/nowplaying/SingerCoverLookup.h"

#include "screens/nowplaying/SongImageLogic.h"
#include "screens/nowplaying/SongImageLogicThread.h"

namespace {
std::shared_ptr<SongImageLogicThread> lookupOf(const NowPlayingCoverLookup::Request& request)
{
    return std::static_pointer_cast<SongImageLogicThread>(request);
}
} // namespace

void SingerCoverLookup::install() { NowPlayingCoverLookup::install(std::make_shared<SingerCoverLookup>()); }

NowPlayingCoverLookup::Request SingerCoverLookup::GetSongImage(const SongInfoPtr& song, Answer answer,
                                                               GoesToNet goesToNet)
{
    const std::shared_ptr<SongImageLogicThread> request = SongImageLogic::ShareInstance()->GetSongImage(song, this);
    // The lookup may already be running on another thread, but its calls are queued to the main
    // thread, so the entry is in place before one can arrive.
    if (request)
        m_answers.insert(request.get(), {std::move(answer), std::move(goesToNet)});
    return request;
}

void SingerCoverLookup::CancelGetSongImage(const Request& request)
{
    if (!request)
        return;
    m_answers.remove(request.get());
    SongImageLogic::ShareInstance()->CancelGetSongImage(lookupOf(request));
}

void SingerCoverLookup::SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request,
                                                   const QString& image, int error)
{
    const Answer answer = m_answers.take(request.get()).answer;
    if (answer)
        answer(request, image, error);
}

void SingerCoverLookup::SongImageLogicThreadGoesToNet(const std::shared_ptr<SongImageLogicThread>& request)
{
    const GoesToNet goesToNet = m_answers.value(request.get()).goesToNet;
    if (goesToNet)
        goesToNet(request);
}
