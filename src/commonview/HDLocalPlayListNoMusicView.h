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
    // A list page's placeholder frame (its top and height), as wide as the page now is. The pages
    // give it the screen's width less the side column, but the hub narrows its pages after they
    // are built, and the art is centred on the width the placeholder is made at: at the screen's
    // width it stood 30 pt right of the page's centre.
    static QRectF frameOnPage(const QRectF& frame, const ui::View* page);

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
