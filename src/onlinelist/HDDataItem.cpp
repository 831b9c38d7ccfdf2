/*
 * Fills the debug line in a single arg() call, so a "%1" inside a name stays as it is.
 */
#include "onlinelist/HDDataItem.h"

QString HDDataItem::debugDescription() const
{
    return QStringLiteral("%1--%2--%3--%4--%5--%6--%7")
        .arg(uniqueCode, previousUniqueCode, QString::number(pageIndex), QString::number(pageSize),
             QString::number(protocolType), QString::number(tID), tName);
}
