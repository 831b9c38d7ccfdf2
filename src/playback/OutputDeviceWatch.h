#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

// Turns the system's audio outputs coming and going into the audio session's route changes: the
// output in use going away is "old device unavailable" (playback pauses), a new output appearing
// is "new device available". The output in use is the default one at the last look. Lives on the
// main thread; the audio thread, where the devices live, tells it the changes.
class OutputDeviceWatch : public QObject {
public:
    explicit OutputDeviceWatch(QObject* parent = nullptr);
    ~OutputDeviceWatch() override;

    // Starts following the system's outputs.
    void start();
    // The outputs now present (their ids) and the default one; raises the route changes that
    // the change from the last look makes.
    void outputsChanged(const QList<QByteArray>& outputs, const QByteArray& defaultOutput);

private:
    bool m_started = false;
    QList<QByteArray> m_outputs;
    QByteArray m_inUse;
    bool m_known = false;
};
