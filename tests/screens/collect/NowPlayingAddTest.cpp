#include "../NowPlayingFixture.h"

#include "library/ManageMusicPlayList.h"
#include "playback/PlayQueueBase.h"
#include "playback/PlayQueueMgr.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "library/MyMusicData.h"
#include "screens/collect/AddAlertListPage.h"
#include "screens/collect/HDAddMusicAlertViewController.h"
#include "screens/collect/AddAlertListTextFiledView.h"
#include "screens/collect/HDaddMusicData.h"
#include "support/SettleWork.h"
#include "ui/TextField.h"

// The sheet lists the local lists an earlier run left, though no local screen opened yet.
TEST_F(NowPlayingTest, TheAddButtonPutsTheCurrentSongIntoANewLocalList)
{
    ASSERT_TRUE(ManageMusicPlayList::CreateMusicListWithName(QStringLiteral("早上")));
    MyMusicData::reset(); // a start: no screen has read the list names yet
    auto song = std::make_shared<SongInfo>();
    song->setFileName(QStringLiteral("Demo Band - Demo Tone 1"));
    song->setMusictitle(song->fileName());
    song->setStrFileHash(QStringLiteral("0123456789abcdef0123456789abcdef"));
    song->setStoreType(1);
    auto queue = PlayQueueMgr::playQueueMgr()->buildPlayQueue(PlayQueueBase::TypeNormal);
    queue->addSong(song);
    queue->setCurPlayIndex(0);
    MusicPlayViewHD* screen = MusicPlayViewHD::ShareInstance();
    screen->present(window->rootView());

    screen->AddtoCollectEvent();
    auto* dialog = qobject_cast<HDAddMusicAlertViewController*>(screen->addDialog());
    ASSERT_TRUE(dialog);
    // Over the screen, inside its dimming.
    EXPECT_EQ(dialog->view()->superview()->superview(), screen);
    EXPECT_EQ(dialog->addMusicObjectArray(), QList<SongInfoPtr>{song});
    // Local lists, then a new list named in place; Return acts as OK.
    dialog->firstView()->tapRow(0);
    EXPECT_EQ(dialog->secondtView()->itemArray(), QStringList{QStringLiteral("早上")});
    dialog->secondtView()->tapRow(0);
    ui::TextField* field = dialog->alertplayListTextField()->addAlertplayListTextField();
    field->setText(QStringLiteral("夜"));
    EXPECT_TRUE(dialog->alertplayListTextField()->textFieldShouldReturn(field));
    EXPECT_EQ(screen->addDialog(), nullptr);
    ASSERT_TRUE(settleWork());
    EXPECT_TRUE(ManageMusicPlayList::MusicIdIsInPlaylist(song->strFileHash(), QStringLiteral("夜")));

    screen->Back();
    MusicPlayViewHD::resetInstance();
    HDaddMusicData::resetInstance();
    MyMusicData::reset();
}
