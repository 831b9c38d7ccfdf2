#pragma once

#include "statistic/PlayListOperationAction.h"

// A play list was renamed.
class PlayListReNameAction : public PlayListOperationAction {
public:
    PlayListReNameAction()
        : PlayListOperationAction(1005, QStringLiteral("列表重命名"))
    {
    }
};
