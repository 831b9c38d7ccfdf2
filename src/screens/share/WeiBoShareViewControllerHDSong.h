#pragma once

#include "library/SongInfo.h"
#include "screens/share/WeiBoShareViewControllerHD.h"

#include <memory>

class ShareLinkFetcher;

// The composer for a song: "#Mubix(iPad)音乐分享#[title]" as its text, and the song's share link
// asked of the share-link service (at most three requests) to go after the text.
class WeiBoShareViewControllerHDSong : public WeiBoShareViewControllerHD {
    Q_OBJECT
public:
    WeiBoShareViewControllerHDSong();
    ~WeiBoShareViewControllerHDSong() override;

    static QString shareText(const SongInfoPtr& song);

    void setSong(const SongInfoPtr& song);
    SongInfoPtr song() const { return m_song; }
    // Share-link requests made for the current song.
    int requestsMade() const;

private:
    SongInfoPtr m_song;
    std::shared_ptr<ShareLinkFetcher> m_fetcher;
};
