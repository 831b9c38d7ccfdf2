/*
 * Keeps at most one call scheduled, by its timer id.
 */
#include "platform/PendingCall.h"

namespace platform {

void PendingCall::start(qint64 delayMs, QObject* context, std::function<void()> fn)
{
    cancel();
    m_clock = Clock::shared();
    m_id = m_clock->schedule(delayMs, context, [this, fn = std::move(fn)] {
        // Cleared before fn runs, so that a start within fn keeps its new id.
        m_id = 0;
        fn();
    });
}

void PendingCall::cancel()
{
    if (m_id)
        m_clock->cancel(m_id);
    m_id = 0;
}

} // namespace platform
