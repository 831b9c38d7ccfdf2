#pragma once

#include <QString>

#include <memory>

class SongImageLogicThread;

// Receives the answer of a singer-picture lookup once, on the main thread: code 0 with the
// picture's file name in the image folder, else a failure code with a null name. An answer
// that arrives after the delegate is gone is dropped, so a delegate need not cancel its lookups.
class SongImageLogicThreadDelegate {
public:
    virtual ~SongImageLogicThreadDelegate() = default;
    virtual void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                            int error) = 0;
    // The lookup found no stored picture and asks the network: told on the main thread before the
    // answer, so the previous singer's picture need not stay while the new one loads.
    virtual void SongImageLogicThreadGoesToNet(const std::shared_ptr<SongImageLogicThread>&) {}
    // Expires with the delegate; read and destroyed on the main thread only.
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const void> m_lifetime = std::make_shared<char>(0);
};
