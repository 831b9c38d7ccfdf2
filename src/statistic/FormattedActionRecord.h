#pragma once

#include "statistic/UserActionRecord.h"

// A record of a fixed event: the common part, "&", then a record part of fixed texts (its action
// id a, name b and bar r) that repeats the session, serial number, user, login mode, time and
// channel, followed by the class's extra pairs.
class FormattedActionRecord : public UserActionRecord {
public:
    FormattedActionRecord(int actionId, QString name, QString bar);

    int actionId() const { return m_actionId; }

protected:
    QString renderLine(quint32 z) const override;
    // Pairs after the record part, each "&key=value"; none by default.
    virtual QString extras() const { return QString(QLatin1String("")); }

private:
    int m_actionId;
    QString m_name;
    QString m_bar;
};
