#pragma once

#include <QList>
#include <QVariant>

// A play summary: counts of local and completed plays, the time played and the first and last
// start times (seconds since 1970) of the plays it sums up.
class PlayStasticInfo {
public:
    qint32 localCount() const { return m_localCount; }
    void setLocalCount(qint32 v) { m_localCount = v; }
    qint32 completeCount() const { return m_completeCount; }
    void setCompleteCount(qint32 v) { m_completeCount = v; }
    double timelen() const { return m_timelen; }
    void setTimelen(double v) { m_timelen = v; }
    double minTime() const { return m_minTime; }
    void setMinTime(double v) { m_minTime = v; }
    double maxTime() const { return m_maxTime; }
    void setMaxTime(double v) { m_maxTime = v; }
    QVariantList& records() { return m_records; }

private:
    qint32 m_localCount = 0;
    qint32 m_completeCount = 0;
    double m_timelen = 0;
    double m_minTime = 0;
    double m_maxTime = 0;
    QVariantList m_records;
};
