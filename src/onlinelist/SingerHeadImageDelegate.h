#pragma once

#include <QVariant>

// Told when a singer head image has been set by the older singer image entry.
class SingerHeadImageDelegate {
public:
    virtual ~SingerHeadImageDelegate() = default;
    virtual void respondGetSingerHeadImageSuccess(const QVariant& object) = 0;
};
