/*
 * Ties an overlay-closing callback to the push notice and hands it to the main thread, guarded by
 * a weak pointer to its owner.
 */
#include "screens/shell/PushSkip.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

void PushSkip::observe(QObject* owner, std::function<void()> closeOverlays)
{
    const QPointer<QObject> alive(owner);
    platform::NotificationCenter::defaultCenter()->addObserver(
        QStringLiteral("push_view_need_skip"), owner, [alive, closeOverlays](const QString&, const QVariantMap&) {
            platform::performOnMain(
                [alive, closeOverlays] {
                    // Checked only when the task runs, since the owner may have gone after the
                    // notice was received.
                    if (alive)
                        closeOverlays();
                },
                true);
        });
}
