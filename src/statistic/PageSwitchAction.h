/*
 * Records a page switch and adds both page names to the line through extras().
 */
#pragma once

#include "statistic/FormattedActionRecord.h"

// A switch from one page to another, by their names.
class PageSwitchAction : public FormattedActionRecord {
public:
    PageSwitchAction()
        : FormattedActionRecord(1004, QStringLiteral("页面切换"), QStringLiteral("页面切换"))
    {
    }
    PageSwitchAction(const QString& preName, const QString& curName)
        : PageSwitchAction()
    {
        m_preName = preName;
        m_curName = curName;
    }

    QString m_preName;
    QString m_curName;

protected:
    // Reads the names at the time of the call, so they can still be set after the default
    // constructor.
    QString extras() const override { return pair("fo", outside(m_preName)) + pair("ft", outside(m_curName)); }
};
