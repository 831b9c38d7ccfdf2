#pragma once

#include <QString>
#include <QStringList>

// The parsed VIP privilege list.
struct VipDetailListResponse {
    qint32 status = 0;
    QString error;           // with status 0
    QStringList detailLists; // the "summary" of every privilege, in reply order
    QString description;
};
