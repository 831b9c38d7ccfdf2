#pragma once

#include "commonview/SecondTagViewHDDelegate.h"
#include "screens/shell/MubixHDViewController.h"

#include <memory>

class HDSingerListViewController;
class HDTipsView;
class SecondTagViewHD;

// The page of the singers tab: the ten singer categories in a left column and the chosen
// category's singer table to its right. The chosen category is kept in the settings
// ("SingerIndex"). Only a loading bubble shows for the first 0.5 s.
class HDSingerTabView : public MubixHDViewController, public SecondTagViewHDDelegate {
    Q_OBJECT
public:
    static constexpr int kCategoryCount = 10;

    explicit HDSingerTabView(const QString& title = QStringLiteral("歌手"));
    ~HDSingerTabView() override;

    void initView();
    void ChangeContentView(int tabIndex);
    void SecondTagViewHD_cellDidSelected(SecondTagViewHD* strip, SecondTagViewHDCell* cell, int index) override;
    void relayoutPortrait(bool animated) override;
    void relayoutLanscape(bool animated) override;
    void topViewWillAppear() override;

    SecondTagViewHD* secondView() const { return m_secondView; }
    HDSingerListViewController* contentController() const { return m_contentController.get(); }
    ui::View* contentView() const { return m_contentView; }
    HDTipsView* loadingTip() const { return m_loadingTip; }
    static QString categoryTitle(int tabIndex);

protected:
    void viewDidLoad() override;

private:
    void layout(bool portrait, bool animated);

    SecondTagViewHD* m_secondView = nullptr;
    ui::View* m_leftView = nullptr;
    ui::View* m_contentView = nullptr;
    std::shared_ptr<HDSingerListViewController> m_contentController;
    HDTipsView* m_loadingTip = nullptr;
};
