#pragma once

#include "screens/shell/MubixHDViewController.h"

#include <memory>

namespace ui {
class Button;
class TableView;
}

// A developer's page for trying the page stack and the now-playing views by hand: a large button
// titled with the page's title pushes a grey "TestPageTwo" page, over a table of 100 empty rows;
// "播放列表" lays the play-queue list over the root screen, "播放页" a now-playing screen of its
// own. No screen opens it.
class TestPageOneViewController : public MubixHDViewController {
    Q_OBJECT
public:
    explicit TestPageOneViewController(const QString& title);
    ~TestPageOneViewController() override;

    ui::Button* pushButton() const { return m_pushButton; }
    ui::Button* playListButton() const { return m_playListButton; }
    ui::Button* playViewButton() const { return m_playViewButton; }
    ui::TableView* table() const { return m_singerTable; }
    void testFun();
    // The shared play-queue list over the whole root screen.
    void ShowPlayList();
    // A new now-playing screen, not the shared one, presented over the root screen.
    void ShowPlayView();

    void relayoutPortrait() override;
    void relayoutLanscape() override;

protected:
    void viewDidLoad() override;

private:
    class Rows;
    // A button with a black title on white, added to the page.
    ui::Button* plainButton(const QRectF& frame, const QString& title);
    ui::Button* m_pushButton = nullptr;
    ui::Button* m_playListButton = nullptr;
    ui::Button* m_playViewButton = nullptr;
    ui::TableView* m_singerTable = nullptr;
    std::unique_ptr<Rows> m_rows;
};
