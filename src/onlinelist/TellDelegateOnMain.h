#pragma once

#include "platform/MainThread.h"

#include <memory>

// Tells a list source's delegate through tell(delegate&) on the main thread, looking the
// delegate up there. Replies and failures arrive on workers, and the delegate is a screen held
// weakly: a worker that locked it could be left with the last hold on a screen whose page had
// gone and end it there, and a call queued with the screen in it kept the screen past its page
// until the main loop came to the call. A screen let go meanwhile is not told.
template <typename Source, typename Tell> void tellDelegateOnMain(std::shared_ptr<Source> source, Tell tell)
{
    platform::performOnMain([source = std::move(source), tell = std::move(tell)] {
        if (auto delegate = source->delegate())
            tell(*delegate);
    });
}
