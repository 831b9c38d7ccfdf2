#pragma once

#include "library/SongInfo.h"
#include "ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// One row of the play-queue list: the position (or the play-next icon) and the song's title; the
// playing row is highlighted.
class PlayListViewHDCell : public ui::TableViewCell {
    Q_OBJECT
public:
    // The position's size, and the smallest it shrinks to for a long one.
    static constexpr int kIndexFontSize = 15;
    static constexpr int kIndexFontMinimum = 8;

    explicit PlayListViewHDCell(const QString& identifier, qreal width, qreal height);

    void setSong(const SongInfoPtr& song);
    SongInfoPtr song() const { return m_song; }
    void setRowIndex(int index);
    void setIsHeight(bool playing);
    bool isHeight() const { return m_isHeight; }
    void setIsInsertPlay(bool insertPlay);
    ui::Label* labelIndex() const { return m_labelIndex; }
    ui::Label* labelText() const { return m_labelText; }
    ui::ImageView* insertPlayIcon() const { return m_insertPlayIcon; }

private:
    ui::ImageView* m_imgBackView;
    ui::Label* m_labelIndex;
    ui::Label* m_labelText;
    ui::ImageView* m_insertPlayIcon;
    SongInfoPtr m_song;
    bool m_isHeight = false;
};
