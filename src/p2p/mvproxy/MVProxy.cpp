#include "p2p/mvproxy/MVProxy.h"

#include "p2p/common/Clock.h"
#include "p2p/common/StringUtil.h"
#include "p2p/communicate/Network.h"
#include "p2p/communicate/http/HttpDefs.h"
#include "p2p/mvproxy/MVOutputSession.h"
#include "p2p/mvproxy/MVSource.h"
#include "p2p/mvproxy/MVSourceInfo.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <shared_mutex>
#include <vector>

namespace mubix_p2p::detail {

// The proxy's route on the local server. The network thread may still hold the route after it
// was unregistered, so the route reaches the proxy through a gate that the proxy's destructor
// closes: it waits for route calls under way, and later calls find no proxy.
class MVProxy::Route : public communicate::HttpResponseProcessor {
public:
    explicit Route(MVProxy* proxy)
        : HttpResponseProcessor(this, &Filter, &Create, &Check, &Over)
        , proxy_(proxy)
    {
    }
    void Close()
    {
        std::unique_lock<std::shared_mutex> hold(gate_);
        proxy_ = nullptr;
    }

private:
    template <class F> static auto With(void* c, F f) -> decltype(f(std::declval<MVProxy&>()))
    {
        auto* self = static_cast<Route*>(c);
        std::shared_lock<std::shared_mutex> hold(self->gate_);
        if (!self->proxy_)
            return decltype(f(std::declval<MVProxy&>()))();
        return f(*self->proxy_);
    }
    static bool Filter(void* c, const std::string& host, const std::string& path)
    {
        return With(c, [&](MVProxy& p) { return p.Filter(host, path); });
    }
    static bool Create(void* c, int64_t id, const std::string& host, const std::string& path,
                       const communicate::HeaderList& headers, const unsigned char* body, int length,
                       communicate::HttpResponseOperator* op)
    {
        return With(c, [&](MVProxy& p) { return p.Create(id, host, path, headers, body, length, op); });
    }
    static bool Check(void* c)
    {
        return With(c, [](MVProxy& p) { return p.Check(); });
    }
    static void Over(void* c, int64_t id)
    {
        With(c, [&](MVProxy& p) { p.Over(id); });
    }

    std::shared_mutex gate_;
    MVProxy* proxy_;
};

MVProxy::MVProxy(communicate::Network* network, MVCache cache)
    : network_(network)
    , processor_(new Route(this))
    , cache_(std::move(cache))
{
    processor_->AddRef();
    network_->AddHttpResponseProcessor(processor_);
}

MVProxy::~MVProxy()
{
    processor_->Close();
    network_->RemoveHttpResponseProcessor(processor_);
    processor_->Release();
    // Each source waits for a reply callback under way before it goes.
    std::map<std::string, std::shared_ptr<MVSource>> sources;
    {
        common::AutoLocker hold(sourceLock_);
        sources.swap(sources_);
    }
    sources.clear();
    common::AutoLocker hold(sessionLock_);
    sessions_.clear();
}

bool MVProxy::CreateMVProxy(const std::string& url, const std::string& mvHash, int mvSize, const std::string& mp3Hash,
                            int64_t freeSpace, const std::string& savePath, std::string& address)
{
    address.clear();
    if (url.empty() && mp3Hash.empty())
        return false;
    if (url.empty())
        return CheckExistsMVByMP3Hash(mp3Hash, address);
    const std::string key = mvHash.empty() ? url : mvHash;
    std::shared_ptr<MVSource> source;
    {
        common::AutoLocker hold(sourceLock_);
        for (const auto& [k, s] : sources_) {
            if (s->IsSourceKey(key)) {
                source = s;
                break;
            }
        }
        if (!source) {
            source = std::make_shared<MVSource>(network_, url, mvHash, mvSize, mp3Hash, key, savePath, this);
            sources_[key] = source;
        }
    }
    if (source->IsAlreadyComplete()) {
        address = savePath;
        return true;
    }
    if (freeSpace > 0 && freeSpace - source->GetSpaceNeedMore() <= 52428800) {
        TraceAlways("video %s: not enough free space", key.c_str());
        return false;
    }
    if (source->IsTimeout())
        return false;
    address = BuildProxyURL(url, mvHash, savePath, key);
    return !address.empty();
}

std::string MVProxy::BuildProxyURL(const std::string& url, const std::string& mvHash, const std::string& savePath,
                                   const std::string& sourceKey)
{
    std::string name;
    if (!mvHash.empty()) {
        name = "h/" + mvHash;
        const size_t s = savePath.rfind('/');
        const size_t tmp = savePath.rfind(".mxtmp");
        const size_t e = tmp == std::string::npos ? savePath.size() : tmp;
        const size_t d = e == 0 ? std::string::npos : savePath.rfind('.', e - 1);
        if (s != std::string::npos && d != std::string::npos && s < d && d < e)
            name += savePath.substr(d, e - d);
    } else {
        std::string host, document;
        GetURLHostAndDocument(url, host, document);
        name = GetURLEncodedHost(host) + document;
    }
    const std::string path = "/mv/" + name;
    const std::string host = network_->GetHttpServerHost();
    if (host.empty())
        return std::string();
    {
        common::AutoLocker hold(urlLock_);
        urls_[path] = sourceKey;
    }
    return "http://" + host + path;
}

bool MVProxy::GetURLHostAndDocument(const std::string& url, std::string& host, std::string& document)
{
    host.clear();
    document.clear();
    const size_t mark = url.find(":/");
    size_t begin = 0;
    if (mark != std::string::npos) {
        begin = mark + 2;
        if (begin < url.size() && url[begin] == '/')
            ++begin;
    }
    const size_t slash = url.find('/', begin);
    host = url.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
    document = slash == std::string::npos ? "/" : url.substr(slash);
    return !host.empty();
}

std::string MVProxy::GetURLEncodedHost(const std::string& host)
{
    std::string out;
    for (char c : host)
        out += (c == '@' || c == ':') ? std::string("...") : std::string(1, c);
    return out;
}

bool MVProxy::CheckSourceKey(const std::string& path, std::string& key)
{
    key.clear();
    const std::string bare = path.substr(0, path.find('?'));
    common::AutoLocker hold(urlLock_);
    auto it = urls_.find(bare);
    if (it == urls_.end())
        return false;
    key = it->second;
    return true;
}

std::shared_ptr<MVSource> MVProxy::GetSource(const std::string& key)
{
    common::AutoLocker hold(sourceLock_);
    auto it = sources_.find(key);
    return it == sources_.end() ? nullptr : it->second;
}

namespace {

constexpr int64_t kNumberLimit = INT64_MAX / 10 - 10;

// Decimal digits as a number that stops growing past kNumberLimit, so a long number reads as too
// large rather than wrapping; -1 when there is no digit or another character.
int64_t ReadCount(const std::string& text)
{
    if (text.empty())
        return -1;
    int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = std::min(n * 10 + (c - '0'), kNumberLimit);
    }
    return n;
}

} // namespace

bool MVProxy::CheckRequestRanges(const communicate::HeaderList& headers, ByteRange& range)
{
    range = ByteRange();
    for (const auto& [name, value] : headers) {
        if (common::ToLower(name) != "range" || common::ToLower(value.substr(0, 6)) != "bytes=")
            continue;
        std::string asked = value.substr(6);
        asked = communicate::detail::TrimString(asked.substr(0, asked.find(','))); // the first range only
        const size_t dash = asked.find('-');
        if (dash == std::string::npos)
            return false;
        const std::string a = communicate::detail::TrimString(asked.substr(0, dash));
        const std::string b = communicate::detail::TrimString(asked.substr(dash + 1));
        // "bytes=-N" asks for the last N bytes (the index of a video at its end): they are
        // answered (206), not the whole video from its start, which the player would have to
        // wait out, and the proxy fetch from the origin, before the bytes it asked for came.
        if (a.empty()) {
            range.suffix = ReadCount(b);
            return range.suffix >= 0;
        }
        range.first = ReadCount(a);
        range.last = b.empty() ? -1 : ReadCount(b);
        // A range that ends before it starts is not one: the whole video is answered.
        return range.first >= 0 && (b.empty() || range.last >= range.first);
    }
    return false;
}

bool MVProxy::PlaceRange(bool ranged, const ByteRange& range, int64_t size, Placement& place)
{
    place = Placement();
    if (!ranged)
        return true;
    // A video is never larger than an int: a range starting past that, or past a known size, or
    // a suffix of nothing, cannot be served.
    if (range.suffix == 0 || range.first > INT32_MAX || (size > 0 && range.first >= size))
        return false;
    if (range.suffix > 0 && size > 0) {
        place.start = static_cast<int>(std::max<int64_t>(0, size - range.suffix));
        place.end = static_cast<int>(size - 1);
    } else if (range.suffix > 0) {
        place.suffix = static_cast<int>(std::min<int64_t>(range.suffix, INT32_MAX)); // placed once the size is known
    } else {
        place.start = static_cast<int>(range.first);
        place.end = range.last < 0 ? -1 : static_cast<int>(std::min<int64_t>(range.last, INT32_MAX));
    }
    return true;
}

bool MVProxy::Filter(const std::string&, const std::string& path)
{
    std::string key;
    return path == "/testmv" || CheckSourceKey(path, key);
}

bool MVProxy::Create(int64_t sessionId, const std::string&, const std::string& path,
                     const communicate::HeaderList& headers, const unsigned char*, int,
                     communicate::HttpResponseOperator* op)
{
    std::string key;
    if (!CheckSourceKey(path, key))
        return false;
    std::shared_ptr<MVSource> source = GetSource(key);
    if (!source)
        return false;
    ByteRange range;
    const bool ranged = CheckRequestRanges(headers, range);
    Placement place;
    const bool placed = PlaceRange(ranged, range, source->GetSize(), place);
    // A source that gave up on its origin still serves a request that starts in its cache (a
    // seek back into the part that came); any other goes to the origin.
    if (source->IsTimeout() && !(placed && place.suffix < 0 && source->HoldsFrom(std::max(place.start, 0)))) {
        op->CreateInRedirect(source->GetSourceURL());
        TraceAlways("MVSource is timeout, 302");
        return true;
    }
    source->SetRequestHeaders(headers);
    const int64_t size = source->GetSize();
    if (!placed) {
        MVOutputSession::RefuseRange(op, size > 0 ? static_cast<int>(size) : -1);
        return true;
    }
    const int start = place.start, end = place.end;
    auto session =
        std::make_unique<MVOutputSession>(sessionId, source->GetSourceURL(), key, op, start, end, place.suffix);
    if (source->HasWrittenContent())
        session->SetRedirect(false);
    {
        common::AutoLocker hold(sessionLock_);
        sessions_[sessionId] = std::move(session);
    }
    if (start < 0)
        source->RequestFullFile(sessionId);
    else if (end < 0)
        source->RequestHalfRange(sessionId, start);
    else
        source->RequestRange(sessionId, start, end);
    return true;
}

bool MVProxy::Check()
{
    std::vector<std::shared_ptr<MVSource>> sources;
    {
        common::AutoLocker hold(sourceLock_);
        for (const auto& [k, s] : sources_)
            sources.push_back(s);
    }
    for (const auto& s : sources)
        s->Check();
    const bool waiting = PumpSessions();
    if (cacheCheckPending_.exchange(false))
        CheckMVCache();
    return waiting;
}

bool MVProxy::PumpSessions()
{
    std::vector<std::pair<std::shared_ptr<MVSource>, int64_t>> finished;
    bool waiting = false;
    {
        common::AutoLocker hold(sessionLock_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            MVOutputSession& session = *it->second;
            std::shared_ptr<MVSource> source = GetSource(session.GetSourceKey());
            if (!source) {
                session.Break();
            } else {
                // Pieces move until the response is full or the cache has no more for it.
                while (session.Check(*source)) {
                }
                session.BreakIfDry(*source);
                if (session.IsComplete())
                    finished.emplace_back(source, it->first);
                // Bytes held that the response could not take yet wait for its room.
                waiting = waiting || (!session.IsComplete() && session.GetValidCount() >= 1);
            }
            it = session.IsComplete() ? sessions_.erase(it) : std::next(it);
        }
    }
    for (const auto& [source, id] : finished)
        source->BreakSession(id);
    return waiting;
}

void MVProxy::Over(int64_t sessionId)
{
    std::shared_ptr<MVSource> source;
    {
        common::AutoLocker hold(sessionLock_);
        auto it = sessions_.find(sessionId);
        if (it == sessions_.end())
            return;
        source = GetSource(it->second->GetSourceKey());
        sessions_.erase(it);
    }
    if (source)
        source->BreakSession(sessionId);
}

void MVProxy::OnDataValid(int64_t sessionId, int start, int length, IFileRead& source)
{
    common::AutoLocker hold(sessionLock_);
    auto it = sessions_.find(sessionId);
    if (it == sessions_.end())
        return;
    if (start < 0 || length < 0) {
        // What the player was told is held still goes out before the answer ends.
        it->second->Fail();
        while (it->second->Check(source)) {
        }
        it->second->BreakIfDry(source);
        return;
    }
    it->second->AddValidRange(start, length);
    // The new bytes go out at once rather than on the network thread's next pass.
    while (it->second->Check(source)) {
    }
}

void MVProxy::OnGetFileSize(int64_t sessionId, int size)
{
    cacheCheckPending_ = true;
    common::AutoLocker hold(sessionLock_);
    auto it = sessions_.find(sessionId);
    if (it == sessions_.end())
        return;
    it->second->SetFileSize(size);
    // A range that starts past the video's end can never be served.
    if (size > 0 && it->second->GetRealStart() > it->second->GetRealTail())
        it->second->Refuse();
}

bool MVProxy::GetMVDownloadProgress(const std::string& mvHash, const std::string& mp3Hash, int64_t& size,
                                    int64_t& downloaded, int& status)
{
    size = downloaded = 0;
    if (std::shared_ptr<MVSource> source = GetSource(mvHash)) {
        size = source->GetSize();
        downloaded = source->GetDownloadSize();
        status = source->GetStatus();
        return true;
    }
    std::string path;
    if (!cache_.ScanByMVAndMP3Hash(mvHash, mp3Hash, path) || path.empty()) {
        status = 0;
        return false;
    }
    std::vector<MVSourceInfo::Range> ranges;
    int32_t fileSize = -1;
    if (!MVSourceInfo(path + ".info").Read(ranges, fileSize) || ranges.empty() || fileSize < 1) {
        status = 0;
        return false;
    }
    size = fileSize;
    for (const auto& r : ranges)
        downloaded += r.second;
    status = 1;
    return true;
}

bool MVProxy::CheckExistsMVByMP3Hash(const std::string& mp3Hash, std::string& path)
{
    path.clear();
    std::vector<std::string> candidates;
    if (!cache_.ScanByMP3Hash(mp3Hash, candidates))
        return false;
    for (const std::string& c : candidates) {
        std::vector<MVSourceInfo::Range> ranges;
        int32_t size = -1;
        if (MVSourceInfo(c + ".info").Read(ranges, size) && ranges.size() == 1 && size >= 1 && ranges[0].first == 0
            && ranges[0].second == size) {
            path = c;
            return true;
        }
    }
    return false;
}

void MVProxy::RemoveMVCache(const std::string&, const std::string& path) { MVCache::RemoveWithSideFile(path); }

void MVProxy::CheckMVCache()
{
    cache_.Check([this](const std::string& path) { return RemoveIdleCache(path); });
}

bool MVProxy::RemoveIdleCache(const std::string& path)
{
    std::shared_ptr<MVSource> owner;
    {
        common::AutoLocker hold(sourceLock_);
        for (const auto& [key, source] : sources_)
            if (source->GetPath() == path)
                owner = source;
    }
    // The source decides under its own locks, where a player's request meets it.
    return owner ? owner->RemoveCacheIfIdle() : MVCache::RemoveWithSideFile(path);
}

} // namespace mubix_p2p::detail
