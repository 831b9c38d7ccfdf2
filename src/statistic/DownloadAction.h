/*
 * Adds the chosen quality as ivar1 behind the fixed record part; set it before the line is
 * rendered, or 0 is written.
 */
#pragma once

#include "statistic/FormattedActionRecord.h"

// A download quality was chosen.
class DownloadAction : public FormattedActionRecord {
public:
    DownloadAction()
        : FormattedActionRecord(1024, QStringLiteral("下载音质"), QStringLiteral("下载管理"))
    {
    }

    void setDownLoadQuality(qint32 quality) { m_songQuality = quality; }

protected:
    QString extras() const override { return pair("ivar1", QString::number(m_songQuality)); }

private:
    qint32 m_songQuality = 0;
};
