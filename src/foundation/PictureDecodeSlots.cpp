#include "foundation/PictureDecodeSlots.h"

#include "foundation/PictureDecoder.h"

PictureDecodeSlots::PictureDecodeSlots(int count)
    : m_count(count)
{
}

PictureDecodeSlots& PictureDecodeSlots::shared()
{
    static PictureDecodeSlots decodes(PictureDecoder::kMaxDecodesAtOnce);
    return decodes;
}

void PictureDecodeSlots::acquire()
{
    std::unique_lock lock(m_lock);
    ++m_waiting;
    m_freed.wait(lock, [this] { return m_busy < m_count; });
    --m_waiting;
    ++m_busy;
}

void PictureDecodeSlots::release()
{
    {
        std::lock_guard lock(m_lock);
        --m_busy;
    }
    m_freed.notify_one();
}

int PictureDecodeSlots::busy() const
{
    std::lock_guard lock(m_lock);
    return m_busy;
}

int PictureDecodeSlots::waiting() const
{
    std::lock_guard lock(m_lock);
    return m_waiting;
}
