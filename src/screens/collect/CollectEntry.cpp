/*
 * Opens the collection dialogs and the cloud lists page for other screens, and connects the cloud
 * controller's tips to the application's bubble. The latest dialog is owned by a static pointer,
 * while callers get only a plain pointer to its view. Opening a dialog or calling reset destroys
 * the one held before.
 */
#include "screens/collect/CollectEntry.h"

#include "cloud/CloudListHooks.h"
#include "cloud/CloudMusicMenguData.h"
#include "platform/MainThread.h"
#include "screens/collect/HDAddMusicAlertViewController.h"
#include "screens/collect/HDAlbumAddAlertViewController.h"
#include "screens/collect/HDNetCollectionViewController.h"
#include "screens/collect/HDaddMusicData.h"
#include "screens/shell/AppTips.h"
#include "ui/View.h"

namespace {
// The last dialog opened through here; its view leaves the screen when it asks for removal.
std::unique_ptr<AddAlertBase>& heldDialog()
{
    static std::unique_ptr<AddAlertBase> dialog;
    return dialog;
}
} // namespace

ui::View* CollectEntry::showAddToListDialog(const QList<SongInfoPtr>& songs)
{
    // Request and songs are set before the dialog is shown, so it is complete once the user can
    // tap it.
    auto dialog = std::make_unique<HDAddMusicAlertViewController>();
    dialog->setRemoveRequest([](AddAlertBase* shown) { shown->dismissAnimated(); });
    dialog->pushSongs(songs);
    dialog->showAddAlertView();
    // Taken before the move, which leaves the local pointer null.
    ui::View* shown = dialog->view();
    // The previous dialog is destroyed here, after the new one has been shown. A dialog whose view
    // has left the screen stays held until then or until reset.
    heldDialog() = std::move(dialog);
    return shown;
}

ui::View* CollectEntry::showAlbumAddToListDialog(const QList<SongInfoPtr>& songs, const QString& title)
{
    auto dialog = std::make_unique<HDAlbumAddAlertViewController>(title);
    dialog->setRemoveRequest([](AddAlertBase* shown) {
        // The view may already be gone, since the dialog holds it through a QPointer.
        if (shown->view())
            shown->view()->removeFromSuperview();
    });
    dialog->pushSongs(songs);
    dialog->showAddAlertView();
    ui::View* shown = dialog->view();
    heldDialog() = std::move(dialog);
    return shown;
}

std::shared_ptr<MubixHDViewController> CollectEntry::makeCloudListsPage(const QString& title)
{
    return std::make_shared<HDNetCollectionViewController>(title);
}

void CollectEntry::installCloudListTips(std::function<AppTips*()> tips)
{
    // The hooks keep their own copy of tips and ask it on each call, so the bubble may appear
    // later or be replaced; with no bubble the tip is dropped.
    CloudMusicMenguData::CloudMusicMenu()->editHooks([tips](CloudListHooks& hooks) {
        hooks.showTip = [tips](const QString& text) {
            if (AppTips* bubble = tips())
                bubble->showTipsViewOnMain(text);
        };
        // A reply that shows no tip of its own (the lists were out of date) ends the spinner too.
        hooks.removeTip = [tips] {
            // Both removals are handed to the main thread together, so the hook itself need not be
            // called there.
            platform::performOnMain([tips] {
                HDaddMusicData::getHDaddMusicDataInstance()->removeTipViewOnController();
                if (AppTips* bubble = tips())
                    bubble->removeTipsOnMain();
            });
        };
    });
}

void CollectEntry::reset()
{
    // Destroys the dialog before the hooks are cleared; the hooks also let go of their copies of
    // tips.
    heldDialog().reset();
    CloudMusicMenguData::CloudMusicMenu()->editHooks([](CloudListHooks& hooks) {
        hooks.showTip = nullptr;
        hooks.removeTip = nullptr;
    });
}
