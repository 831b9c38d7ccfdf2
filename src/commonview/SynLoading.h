#pragma once

// Loading notices for code far from the screens: each posts "ADD_NETLOAD_VIEW" or
// "REMOVE_NETLOAD_VIEW" (or the loading-wait pair) with a constant text under "object" naming the
// reason, on the caller's thread. Nothing observes them: the screens show their loading states
// with the tip views instead.
class SynLoading {
public:
    SynLoading() = delete;

    // Posts only while the service-region flag is 1 (inside the region); object "false".
    static void Show();
    static void Remove();
    static void netShow();
    static void netRemove();
    static void netRemoveMustBe();
    static void netShowMustBe();
    static void loginNetShow();
    static void loginNetRemove();
    static void addShow();
    static void addLowShow();
    static void addRemove();
    // Posts the show notice, not the remove one, as the callers have always received.
    static void removeShow();
    static void syningNetShow();
    static void syningNetRemove();
    static void manyCachNetShow();
    static void manyCachNetRemove();
    static void manyMusicRemoveAlertShow();
    // Posts the show notice.
    static void skinChange();
    static void manyMusicRemoveAlertHide();
};
