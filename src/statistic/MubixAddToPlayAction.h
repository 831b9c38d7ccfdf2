#pragma once

#include "statistic/MubixCollectAction.h"

// A song added to the play queue.
class MubixAddToPlayAction : public MubixCollectAction {
protected:
    QString renderLine(quint32 z) const override;
};
