#pragma once

#include "commonview/SecondTagViewHDDelegate.h"
#include "screens/shell/MubixHDViewController.h"

#include "commonview/HDTipsView.h"

#include <QPointer>

#include <memory>

class HDMVListViewController;
class SecondTagViewHD;

// The MV tab: a strip of five video categories and the kept videos (with their count under it)
// left of the list page that shows the chosen one. The choice is kept in the settings as
// "MVIndex". Main thread only.
class HDMVTabView : public MubixHDViewController, public SecondTagViewHDDelegate {
    Q_OBJECT
public:
    static constexpr int kEntries = 6;

    explicit HDMVTabView(const QString& title);
    ~HDMVTabView() override;

    void initView();
    void refreshMV();
    void SecondTagViewHD_cellDidSelected(SecondTagViewHD* strip, SecondTagViewHDCell* cell, int index) override;
    void relayoutPortrait(bool animated) override;
    void relayoutLanscape(bool animated) override;
    void topViewWillAppear() override;

    SecondTagViewHD* secondView() const { return m_secondView; }
    HDMVListViewController* contentController() const { return m_contentController.get(); }

protected:
    void viewDidLoad() override;

private:
    void ChangeContentView(int index);
    void layout(bool portrait, bool animated);

    ui::View* m_leftView = nullptr;
    ui::View* m_contentView = nullptr;
    SecondTagViewHD* m_secondView = nullptr;
    std::shared_ptr<HDMVListViewController> m_contentController;
    QPointer<HDTipsView> m_loadingTip;
};
