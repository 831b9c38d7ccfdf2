/*
 * Coordinates singer-picture lookups so that one request at a time asks the network for a given
 * list address. GetSongImage hands the lookup to a background queue, where lookup() answers it
 * from the record, starts it, or parks it in m_arrSameThread behind a running request with the
 * same address. When the running one ends, OnThreadFinish answers the parked ones. Both lists are
 * guarded by m_lock.
 */
#include "screens/nowplaying/SongImageLogic.h"

#include "platform/SharedInstance.h"
#include "screens/nowplaying/SongImageLogicThread.h"
#include "settings/OperationQueue.h"

namespace {

using Instance = platform::SharedInstance<SongImageLogic, SongImageLogic>;

// Tried in this order; the first that occurs anywhere in the text decides.
const QStringList& separators()
{
    static const QStringList list = {QStringLiteral(","), QStringLiteral("、"), QStringLiteral("&"),
                                     QStringLiteral("/"), QStringLiteral("_")};
    return list;
}

} // namespace

std::shared_ptr<SongImageLogic> SongImageLogic::ShareInstance() { return Instance::get(); }

void SongImageLogic::reset() { Instance::set(nullptr); }

QString SongImageLogic::tokenArtistName(const QString& text)
{
    if (text.isNull())
        return {};
    // The spaces count: "A - B - C" gives "A", while "A-B" comes back whole.
    const QStringList parts = text.split(QStringLiteral(" - "));
    return parts.size() >= 2 ? parts.first() : text;
}

QString SongImageLogic::fitArtistName(const QString& text)
{
    if (text.isNull())
        return {};
    // The list's order decides, not the position in the text: "A/B&C" is cut at "&" and gives
    // "A/B". A text that starts with the separator gives an empty name.
    for (const QString& separator : separators())
        if (text.contains(separator))
            return text.left(text.indexOf(separator));
    return text;
}

QStringList SongImageLogic::fitArtistsName(const QString& text)
{
    if (text.isNull())
        return {};
    for (const QString& separator : separators())
        if (text.contains(separator))
            return text.split(separator);
    return {text};
}

std::shared_ptr<SongImageLogicThread> SongImageLogic::GetSongImage(const SongInfoPtr& song,
                                                                  SongImageLogicThreadDelegate* delegate)
{
    if (!song)
        return nullptr;
    auto request = std::make_shared<SongImageLogicThread>();
    request->setSong(song);
    request->setDelegate(delegate);
    request->setSilogic(this);
    auto self = Instance::get();
    OperationQueue::dispatchGlobal([self, request] { self->lookup(request); });
    return request;
}

void SongImageLogic::lookup(const std::shared_ptr<SongImageLogicThread>& request)
{
    // The mutex must be recursive: GetImageAsync can finish at once, and OnThreadFinish then locks
    // it again on this thread.
    std::lock_guard lock(m_lock);
    request->MakeUrlAndCheck();
    if (!request->songImageWillGetOnNet()) {
        request->GetImageOnLocal();
        return;
    }
    request->AnnounceGoesToNet();
    const QString url = request->songImageUrl();
    for (const auto& running : m_arrSongImageThread) {
        if (running->songImageUrl() == url) {
            m_arrSameThread.append(request);
            return;
        }
    }
    // Listed before it starts, because a request that finishes inside GetImageAsync is removed by
    // OnThreadFinish; added afterwards it would stay listed, and later requests for its address
    // would wait on it.
    m_arrSongImageThread.append(request);
    request->GetImageAsync();
}

void SongImageLogic::CancelGetSongImage(const std::shared_ptr<SongImageLogicThread>& request)
{
    if (!request)
        return;
    std::lock_guard lock(m_lock);
    if (m_arrSameThread.removeAll(request) > 0 || m_arrSongImageThread.contains(request))
        request->setDelegate(nullptr);
    // A request still being looked up is detached too: its answer must not arrive.
    request->setDelegate(nullptr);
}

void SongImageLogic::CancelGetSongDelegate(SongImageLogicThreadDelegate* delegate)
{
    std::lock_guard lock(m_lock);
    // Running requests lose only their delegate and go on, since parked ones may depend on their
    // end.
    for (const auto& list : {m_arrSameThread, m_arrSongImageThread})
        for (const auto& request : list)
            if (request->delegate() == delegate)
                request->setDelegate(nullptr);
    m_arrSameThread.removeIf([](const auto& request) { return !request->delegate(); });
}

void SongImageLogic::OnThreadFinish(const std::shared_ptr<SongImageLogicThread>& request)
{
    std::lock_guard lock(m_lock);
    if (request->songImageWillGetOnNet()) {
        // Walks backwards so that removeAt leaves the indexes still to visit unchanged. Each match
        // reads the record again, and gets NothingFound if there is still none.
        for (qsizetype i = m_arrSameThread.size() - 1; i >= 0; --i) {
            const auto waiting = m_arrSameThread[i];
            if (waiting != request && waiting->songImageUrl() == request->songImageUrl()) {
                waiting->MakeUrlAndCheck();
                waiting->GetImageOnLocal();
                m_arrSameThread.removeAt(i);
            }
        }
    }
    m_arrSongImageThread.removeAll(request);
}

int SongImageLogic::runningCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_arrSongImageThread.size() + m_arrSameThread.size());
}
