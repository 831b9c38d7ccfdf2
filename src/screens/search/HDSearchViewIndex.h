#pragma once

#include "screens/shell/MubixHDViewController.h"

#include <memory>

class HDSearchMVViewController;
class HDSearchMusicViewController;
namespace ui {
class Button;
class Label;
}

// The results of one keyword: a two-tab strip ("歌曲" and "MV" with their counts) over the song
// results or the video results. Each result page is made the first time its tab is chosen and
// bound to its own list of the registry, whose code the container makes current on each switch
// so that paging and retries use the visible list. Main thread only.
class HDSearchViewIndex : public MubixHDViewController {
    Q_OBJECT
public:
    explicit HDSearchViewIndex(const QString& title);
    ~HDSearchViewIndex() override;

    static QString songCode(const QString& keyword);
    static QString mvCode(const QString& keyword);

    void switchView(int index);
    void setMusicSearchCount();
    void relayoutPortrait() override;
    void relayoutLanscape() override;
    void topViewWillSwitch() override;

    ui::Button* musicBtn() const { return m_musicBtn; }
    ui::Button* mvBtn() const { return m_mvBtn; }
    ui::Label* musicCountLabel() const { return m_musicCountLabel; }
    ui::Label* mvCountLabel() const { return m_mvCountLabel; }
    HDSearchMusicViewController* musicViewControl() const { return m_musicViewControl.get(); }
    HDSearchMVViewController* mvViewControl() const { return m_mvViewControl.get(); }

protected:
    void viewDidLoad() override;

private:
    ui::Button* tabButton(qreal x, int tag, const QString& title, ui::Label** count);
    // The name the tab's pictures begin with.
    static QString tabStem(const ui::Button* tab);
    static void showChosen(ui::Button* chosen, ui::Button* other);

    QString m_keyword;
    ui::Button* m_musicBtn = nullptr;
    ui::Button* m_mvBtn = nullptr;
    ui::Label* m_musicCountLabel = nullptr;
    ui::Label* m_mvCountLabel = nullptr;
    ui::View* m_tagView = nullptr;
    std::shared_ptr<HDSearchMusicViewController> m_musicViewControl;
    std::shared_ptr<HDSearchMVViewController> m_mvViewControl;
};
