#pragma once

#include "statistic/FormattedActionRecord.h"

// A switch from the now-playing page to the microblog share page.
class SharePageSwitchAction : public FormattedActionRecord {
public:
    SharePageSwitchAction()
        : FormattedActionRecord(1004, QStringLiteral("页面切换"), QStringLiteral("页面切换"))
    {
    }

protected:
    QString extras() const override { return QStringLiteral("&fo=播放页&ft=微博分享"); }
};
