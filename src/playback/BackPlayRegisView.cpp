/*
 * Installs and removes the process-wide receiver of remote-control events, which passes each
 * event's subtype to DriveByWire.
 */
#include "playback/BackPlayRegisView.h"

#include "platform/MainThread.h"
#include "platform/RemoteControlCenter.h"
#include "playback/DriveByWire.h"
#include "playback/PlayFlags.h"

void BackPlayRegisView::initBackPlay()
{
    platform::performOnMain(
        [] {
            // Tested on the main thread, when the receiver would be set; a receiver already in
            // place stays there.
            if (g_isplaymv)
                return;
            platform::RemoteControlCenter::defaultCenter()->setReceiver(
                [](int subtype) { DriveByWire::ShareInstance()->remoteControlReceivedWithEvent(subtype); });
        },
        true);
}

void BackPlayRegisView::resignBackPlay()
{
    platform::performOnMain([] { platform::RemoteControlCenter::defaultCenter()->setReceiver(nullptr); }, true);
}
