#pragma once

#include "commonview/PageHeadViewDelegate.h"
#include "screens/shell/MubixHDViewController.h"

#include <array>
#include <memory>

class HDMVCacheTableView;
class HDMVListTableView;
class PageHeadManagerView;
class PageHeadView;

// The MV tab's content: one video grid per online category (made when first shown, each bound to
// its own registry list) and the kept-video list with its edit bar. Shows the chosen entry,
// hides the rest, and lays the grids out three (portrait) or four (landscape) a row.
class HDMVListViewController : public MubixHDViewController, public PageHeadViewDelegate {
    Q_OBJECT
public:
    struct Category {
        const char* title;
        const char* code;
        int protocolType;
    };
    static const std::array<Category, 5> kCategories;

    explicit HDMVListViewController(const QString& title);
    ~HDMVListViewController() override;

    void setMVlistView(int index);
    void relayoutPortrait() override;
    void relayoutLanscape() override;
    void topViewWillAppear() override;
    void PageHeadViewTypeButtonTouhcUpInside(PageHeadView* bar, ui::Button* button, int type) override;

    HDMVListTableView* grid(int index) const { return m_grids.at(size_t(index)).get(); }
    HDMVCacheTableView* cacheTableView() const { return m_cacheTableView; }
    PageHeadManagerView* headManager() const { return m_phmv; }
    int lastIndex() const { return m_lastIndex; }

protected:
    void viewDidLoad() override;

private:
    void showGrid(int index, bool portrait);
    void showCacheList(bool portrait);
    void addHeadView();
    void refreshMVList();
    void relayout(bool portrait);

    std::array<std::shared_ptr<HDMVListTableView>, 5> m_grids;
    HDMVCacheTableView* m_cacheTableView = nullptr;
    PageHeadManagerView* m_phmv = nullptr;
    int m_lastIndex = 0;
};
