#pragma once

#include <QString>

// A local play list as the list screens describe it: its name, whether it mirrors a list of the
// device's music library, and whether it is held offline (1) or not (0).
class MXListInfo {
public:
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    bool isIpodList() const { return m_isIpodList; }
    void setIsIpodList(bool ipod) { m_isIpodList = ipod; }
    qint32 offlineState() const { return m_offlineState; }
    void setOfflineState(qint32 state) { m_offlineState = state; }

private:
    QString m_name;
    bool m_isIpodList = false;
    qint32 m_offlineState = 0;
};
