#pragma once

#include "statistic/PlayListOperationAction.h"

// A play list was deleted.
class PlayListDeleteAction : public PlayListOperationAction {
public:
    PlayListDeleteAction()
        : PlayListOperationAction(1006, QStringLiteral("列表删除"))
    {
    }
};
