#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class HDTipsView;
class HDVivIrItemView;
namespace ui {
class Label;
class ScrollView;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class View;
} // namespace ui

// The parts the grid sections of the library home share: the section's frame, its title, the
// tile strip with its tiles in groups of three (big, small, big, ...) and the error strip.
class HomeTiles {
public:
    HomeTiles() = delete;

    static constexpr qreal kSectionHeight = 235;

    // (0, 0, screen width - 75, 235) in the current orientation.
    static QRectF sectionFrame();
    static ui::Label* titleLabel(const QString& text);
    static ui::ScrollView* strip(qreal sectionWidth, qreal contentWidth);
    // count tiles in the strip; a tap on tile i calls tapped(i).
    static QList<HDVivIrItemView*> tiles(ui::ScrollView* strip, int count, std::function<void(int)> tapped);
    // The x of tile i (groups of three, big groups even, small odd, 7 pt apart).
    static qreal tileX(int i);
    // "当前网络不佳，请点击屏幕重试" over the strip's place; a tap calls retry.
    static ui::View* errorStrip(qreal sectionWidth, std::function<void()> retry);
    // The same strip in the frame given, its label labelWidth wide from the strip's left edge.
    static ui::View* errorStrip(const QRectF& frame, qreal labelWidth, std::function<void()> retry);
    // "加载中..." with a spinner, 200 x 30, centred in a host of that size and staying centred.
    static HDTipsView* loadingTip(const QSizeF& host);
    // Whether some of the view shows in its window now: the view and the views it lies in are
    // shown and in the window, and its bounds meet each one's bounds (a tile scrolled out of its
    // strip, or a section below the page's fold, is off screen).
    static bool isOnScreen(const ui::View* view);
    // The plain grid table of the singer and album screens over the whole host, filled by owner.
    static ui::TableView* gridTable(const QRectF& bounds, ui::TableViewDataSource* source,
                                    ui::TableViewDelegate* delegate);
};
