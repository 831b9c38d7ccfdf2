#include "foundation/PictureDecodeSlots.h"

#include "foundation/PictureDecoder.h"

PictureDecodeSlots::PictureDecodeSlots(int count, qint64 budget)
    : m_count(count)
    , m_budget(budget)
{
}

PictureDecodeSlots& PictureDecodeSlots::shared()
{
    static PictureDecodeSlots decodes(PictureDecoder::kMaxDecodesAtOnce, PictureDecoder::kMaxDecodeBytes);
    return decodes;
}

bool PictureDecodeSlots::fits(qint64 bytes) const
{
    return m_busy < m_count && (m_busy == 0 || m_held + bytes <= m_budget);
}

bool PictureDecodeSlots::acquire(qint64 bytes)
{
    std::unique_lock lock(m_lock);
    ++m_waiting;
    m_freed.wait(lock, [&] { return m_closed || fits(bytes); });
    --m_waiting;
    if (m_closed)
        return false;
    ++m_busy;
    m_held += bytes;
    return true;
}

bool PictureDecodeSlots::enter(qint64 bytes)
{
    std::lock_guard lock(m_lock);
    if (m_closed)
        return false;
    ++m_busy;
    m_held += bytes;
    return true;
}

void PictureDecodeSlots::release(qint64 bytes)
{
    {
        std::lock_guard lock(m_lock);
        --m_busy;
        m_held -= bytes;
    }
    // Every waiter looks again: the bytes given back may let a small decode through where a
    // large one still waits.
    m_freed.notify_all();
}

void PictureDecodeSlots::setClosed(bool closed)
{
    {
        std::lock_guard lock(m_lock);
        m_closed = closed;
    }
    m_freed.notify_all();
}

int PictureDecodeSlots::busy() const
{
    std::lock_guard lock(m_lock);
    return m_busy;
}

qint64 PictureDecodeSlots::heldBytes() const
{
    std::lock_guard lock(m_lock);
    return m_held;
}

int PictureDecodeSlots::waiting() const
{
    std::lock_guard lock(m_lock);
    return m_waiting;
}
