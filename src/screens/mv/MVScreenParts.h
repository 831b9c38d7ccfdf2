#pragma once

#include <QString>

class HDTipsView;
namespace ui {
class Label;
class View;
}

// Views that the MV and search pages share.
class MVScreenParts {
public:
    MVScreenParts() = delete;

    // The "加载中..." bubble with its spinner, 200 x 30 centred in the parent, added to it.
    static HDTipsView* addLoadingTip(ui::View* parent);
    // The hidden empty-result text of a keyword ("无"keyword"相关搜索结果"), centred across the
    // parent, added to it.
    static ui::Label* addNoResultLabel(ui::View* parent, const QString& keyword);
};
