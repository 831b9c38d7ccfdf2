#pragma once

#include <QString>

#include <memory>

class SongImageLogicThread;

// Receives the answer of a singer-picture lookup once, on the main thread: code 0 with the
// picture's file name in the image folder, else a failure code with a null name.
class SongImageLogicThreadDelegate {
public:
    virtual ~SongImageLogicThreadDelegate() = default;
    virtual void SongImageLogicThreadResult(const std::shared_ptr<SongImageLogicThread>& request, const QString& image,
                                            int error) = 0;
};
