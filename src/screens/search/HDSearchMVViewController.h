#pragma once

#include "screens/mv/HDMVListTableView.h"

namespace ui {
class Label;
}

// The music videos found for the keyword: the video grid on the keyword's video list, three
// tiles a row (205 pt apart) in portrait and five in landscape, an empty-result text, a fresh loading bubble on every retry, and no reports.
class HDSearchMVViewController : public HDMVListTableView {
    Q_OBJECT
public:
    explicit HDSearchMVViewController(const QString& title);

    ui::Label* notSearchResultLabel() const { return m_notSearchResultLabel; }

protected:
    void viewDidLoad() override;
    void errViewClick() override { showTipsViewOnMain(); }
    MVListTableViewCellItem::Layout tileLayout() const override { return MVListTableViewCellItem::Layout::Search; }
    QRectF tileFrame(int i) const override;
    QList<std::shared_ptr<MVList>> videosOf(const NetListReplyPtr& reply) const override;
    void reportReply(bool) override {}
    QString fromWhere() const override { return QStringLiteral("搜索"); }
    void showResults() override;

private:
    ui::Label* m_notSearchResultLabel = nullptr;
};
