#pragma once

namespace ui {
class Button;
}

// What a skinned popup dialog tells its delegate about a button tap; each message carries the
// tapped button. A delegate implements those its dialog's buttons send; the rest do nothing.
class QUBELAlertViewDelete {
public:
    virtual ~QUBELAlertViewDelete() = default;
    virtual void OnChickOK(ui::Button*) {}
    virtual void OnChickCancel(ui::Button*) {}
    virtual void OnChickAdd(ui::Button*) {}
    virtual void onclickCancelBtn(ui::Button*) {}
    virtual void onNeedLoginOK(ui::Button*) {}
    virtual void onNeedLoginCancel(ui::Button*) {}
    virtual void onNotLoginVipOK(ui::Button*) {}
    virtual void onNotLoginVipCancel(ui::Button*) {}
    virtual void onOfflineLoginOK(ui::Button*) {}
    virtual void onOfflineLoginCancel(ui::Button*) {}
    virtual void onOfflineClickedOK(ui::Button*) {}
    virtual void onOfflineClickedCancel(ui::Button*) {}
    virtual void onOfflineTipsClick(ui::Button*) {}
    virtual void onSuperMusicCacheLimitConfirm(ui::Button*) {}
    virtual void onNetListFileSizeLimitConfirm(ui::Button*) {}
    virtual void onNoRightDownConfirm(ui::Button*) {}
    virtual void onNoCheckDownExceptionConfirm(ui::Button*) {}
    virtual void onCheckDownRefusedConfirm(ui::Button*) {}
};
