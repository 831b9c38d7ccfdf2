/*
 * Translates remote-control subtypes into notification names and posts them without data.
 */
#include "statistic/MXUIAlertView.h"

#include "platform/NotificationCenter.h"

bool MXUIAlertView::remoteControlReceivedWithEvent(int type, int subtype)
{
    if (type != kRemoteControlEvent)
        return false;
    QString name;
    // Play, pause and toggle share one name, so a receiver cannot tell them apart. Stop (102) has
    // no case and yields false.
    switch (subtype) {
    case 100:
    case 101:
    case 103: name = QStringLiteral("playorstop"); break;
    case 104: name = QStringLiteral("nextmusic"); break;
    case 105: name = QStringLiteral("premusic"); break;
    default: return false;
    }
    platform::NotificationCenter::defaultCenter()->post(name);
    return true;
}
