#pragma once

#include "p2p/download/IDownloadSegmentListener.h"

#include <memory>
#include <mutex>
#include <vector>

namespace mubix_p2p::detail {

// The listener of one segment as the file reaches it. Events are gathered under the segment
// lock and delivered after it is released, through the slot: removing the segment empties the
// slot, and waits for a callback under way on another thread, so a removed listener is never
// called. The lock is recursive: a listener may withdraw its own segment from inside a callback.
class SegmentListenerSlot {
public:
    explicit SegmentListenerSlot(IDownloadSegmentListener* listener)
        : listener_(listener)
    {
    }

    IDownloadSegmentListener* Take()
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        IDownloadSegmentListener* l = listener_;
        listener_ = nullptr;
        return l;
    }
    bool HasListener() const { return listener_ != nullptr; }

    struct Event {
        enum Kind { Recv, Complete, Failed };
        std::shared_ptr<SegmentListenerSlot> slot;
        Kind kind = Recv;
        const unsigned char* data = nullptr;
        int32_t length = 0;
        int32_t byteIndex = 0;
        KDownErrorCode code = DE_STOPPED;
    };

    // Makes the callbacks in order; the caller holds no lock of the file.
    static void Deliver(const std::vector<Event>& events)
    {
        for (const Event& e : events) {
            std::lock_guard<std::recursive_mutex> hold(e.slot->lock_);
            IDownloadSegmentListener* l = e.slot->listener_;
            if (!l)
                continue;
            switch (e.kind) {
            case Event::Recv: l->OnRecvBuffer(e.data, e.length, e.byteIndex); break;
            case Event::Complete: l->OnComplete(); break;
            case Event::Failed: l->OnFailed(e.code); break;
            }
        }
    }

private:
    std::recursive_mutex lock_;
    IDownloadSegmentListener* listener_;
};

using SegmentEvents = std::vector<SegmentListenerSlot::Event>;

} // namespace mubix_p2p::detail
