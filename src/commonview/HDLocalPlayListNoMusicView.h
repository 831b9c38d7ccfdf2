#pragma once

#include "commonview/HDLocalPlayListNoMusicViewDelegate.h"
#include "ui/View.h"
#include "ui/WeakDelegate.h"

namespace ui {
class Button;
class ImageView;
} // namespace ui

// What a list screen shows in place of its empty table: a picture chosen by the style and, in
// style 1 (one local list), a button that asks the host to add songs. Styles: 0 lists, 1 one
// local list, 2 favourites, 3 recently played, 4 one cloud list; any other style is empty.
class HDLocalPlayListNoMusicView : public ui::View {
    Q_OBJECT
public:
    HDLocalPlayListNoMusicView(const QRectF& frame, int style);

    void ClickAddMusicBtn();

    // Null except in style 1.
    ui::Button* addMusicBtn() const { return m_addMusicBtn; }
    void setAddMusicBtn(ui::Button* button) { m_addMusicBtn = button; }
    ui::ImageView* pictureView() const { return m_picture; }
    HDLocalPlayListNoMusicViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(HDLocalPlayListNoMusicViewDelegate* delegate) { m_delegate.set(delegate); }

private:
    void initNoMusicView(int style);
    void buildAddMusicButton();

    ui::ImageView* m_picture = nullptr;
    ui::Button* m_addMusicBtn = nullptr;
    ui::WeakDelegate<HDLocalPlayListNoMusicViewDelegate> m_delegate;
};
