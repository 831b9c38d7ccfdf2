#include "screens/nowplaying/PlayBarHost.h"

#include "screens/nowplaying/MusicPlayViewHD.h"
#include "screens/nowplaying/PlayBarViewHD.h"
#include "screens/nowplaying/PlayListViewHD.h"

PlayBarViewHD* PlayBarHost::attach(ui::View* area, ui::View* root)
{
    auto* bar = new PlayBarViewHD(QRectF(0, 0, area->width(), PlayBarViewHD::kHeight));
    bar->setAutoresizingMask(ui::View::FlexibleWidth);
    area->addSubview(bar);
    new PlayBarHost(bar, root);
    return bar;
}

PlayBarHost::PlayBarHost(PlayBarViewHD* bar, ui::View* root)
    : QObject(bar)
    , m_root(root)
{
    bar->setBarDelegate(this);
}

void PlayBarHost::singerBtnClicked() { MusicPlayViewHD::ShareInstance()->present(m_root); }

void PlayBarHost::showPlayList()
{
    PlayListViewHD* list = PlayListViewHD::SharePlayListViewHD();
    list->setFrame(m_root->bounds());
    m_root->addSubview(list);
    list->ScrollToNowPlay();
}
