#pragma once

#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"

#include <functional>

namespace ui {
class ImageView;
class Label;
class TableView;
} // namespace ui

// The play queue as a list over the whole screen, built in code: a title with the number of
// songs, one row per song, the playing one highlighted. A tap on the playing row pauses or
// resumes it, a tap on another plays that song; while a radio station plays, its name and
// picture stand in for the list. One instance for the process; a host sets its frame, adds it
// on top and calls ScrollToNowPlay; the back button removes it.
class PlayListViewHD : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 44;

    static PlayListViewHD* SharePlayListViewHD();
    static void resetShared();

    explicit PlayListViewHD(const QRectF& frame);
    ~PlayListViewHD() override;

    // Told when the back button closes the list (the delegate of the list).
    void setOnRemove(std::function<void(PlayListViewHD*)> onRemove) { m_onRemove = std::move(onRemove); }
    void RefreshView();
    void ScrollToNowPlay();
    void BackButtonUpInside();

    ui::TableView* tableView() const { return m_tableView; }
    ui::View* centerView() const { return m_centerView; }
    // Moves the list's panel so that its origin is the point; its size stays.
    void SetPlayListPoint(const QPointF& point);
    ui::Label* labelTitle() const { return m_labelTitle; }
    ui::View* radioView() const { return m_radioView; }
    ui::Label* radioLabel() const { return m_radioLabel; }
    ui::ImageView* radioIconView() const { return m_radioIconView; }

    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& path) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& path) override;

    void layoutSubviews() override;

private:
    void OtherInit();

    ui::View* m_centerView;
    ui::View* m_topView;
    ui::Label* m_labelTitle;
    ui::TableView* m_tableView;
    ui::View* m_radioView;
    ui::Label* m_radioLabel;
    ui::ImageView* m_radioIconView;
    std::function<void(PlayListViewHD*)> m_onRemove;
};
