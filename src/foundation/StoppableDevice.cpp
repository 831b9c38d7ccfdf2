#include "foundation/StoppableDevice.h"

StoppableDevice::StoppableDevice(QIODevice& device, std::function<bool()> stop)
    : m_device(device)
    , m_stop(std::move(stop))
    , m_size(device.size())
{
    // Reads start where the device stands; the position is kept in step with it from then on.
    open(QIODevice::ReadOnly);
    if (!m_device.isSequential())
        QIODevice::seek(m_device.pos());
}

bool StoppableDevice::isSequential() const { return m_device.isSequential(); }

// A sequential device's size is what it holds now.
qint64 StoppableDevice::size() const { return m_device.isSequential() ? m_device.size() : m_size; }

bool StoppableDevice::seek(qint64 pos) { return QIODevice::seek(pos) && m_device.seek(pos); }

qint64 StoppableDevice::readData(char* data, qint64 maxSize)
{
    if (m_stopped || (m_stop && m_stop())) {
        m_stopped = true;
        return -1;
    }
    return m_device.read(data, maxSize);
}

qint64 StoppableDevice::writeData(const char*, qint64) { return -1; }
