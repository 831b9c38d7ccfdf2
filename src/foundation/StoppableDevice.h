#pragma once

#include <QIODevice>

#include <functional>

// Reads another device for a reader that cannot be stopped from outside (an image library): once
// stop says so, every further read fails, so the reader ends at its next read, as at damaged
// data, and stopped() tells the two apart. Read-only; seeks are the device's, and so is the size,
// taken once: a reader may ask it at every read (Qt's PNG reader does past the image data), and a
// file would be asked each time. The device is neither owned nor opened or closed, nor written
// meanwhile. One thread.
class StoppableDevice : public QIODevice {
public:
    StoppableDevice(QIODevice& device, std::function<bool()> stop);

    // Whether a read was refused because stop said so.
    bool stopped() const { return m_stopped; }

    bool isSequential() const override;
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QIODevice& m_device;
    std::function<bool()> m_stop;
    const qint64 m_size;
    bool m_stopped = false;
};
