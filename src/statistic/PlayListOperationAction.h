#pragma once

#include "statistic/FormattedActionRecord.h"

// An operation on a whole play list from its shortcut menu: a cloud favourite list or a local
// play list.
class PlayListOperationAction : public FormattedActionRecord {
public:
    PlayListOperationAction(int actionId, const QString& name)
        : FormattedActionRecord(actionId, name, QStringLiteral("歌曲列表快捷操作"))
    {
    }

    void setIsNetList(bool netList) { m_isNetList = netList; }

protected:
    QString extras() const override
    {
        return pair("fo", m_isNetList ? QStringLiteral("网络收藏") : QStringLiteral("本地列表"));
    }

private:
    bool m_isNetList = false;
};
