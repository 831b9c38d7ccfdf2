/*
 * Fills the base composer for a song: setSong() writes the text and starts the link request, whose
 * answer sets the link through setCatchUrl().
 */
#include "screens/share/WeiBoShareViewControllerHDSong.h"

#include "share/ShareLinkFetcher.h"

#include <QPointer>

WeiBoShareViewControllerHDSong::WeiBoShareViewControllerHDSong()
{
    // The answer may come after the composer is gone.
    QPointer<WeiBoShareViewControllerHDSong> self(this);
    m_fetcher = ShareLinkFetcher::create([self](const QString& link) {
        if (self)
            self->setCatchUrl(link);
    });
}

WeiBoShareViewControllerHDSong::~WeiBoShareViewControllerHDSong() { m_fetcher->cancel(); }

QString WeiBoShareViewControllerHDSong::shareText(const SongInfoPtr& song)
{
    return QStringLiteral("#Mubix(iPad)音乐分享#[%1]").arg(song ? song->musictitle() : QString());
}

void WeiBoShareViewControllerHDSong::setSong(const SongInfoPtr& song)
{
    m_song = song;
    setText(shareText(song));
    // Without a song the text has empty brackets and no link is asked for.
    if (song)
        m_fetcher->fetch(song->musictitle(), song->strFileHash());
}

int WeiBoShareViewControllerHDSong::requestsMade() const { return m_fetcher->requestsMade(); }
