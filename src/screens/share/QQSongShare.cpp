/*
 * Carries a song share through a chain of asynchronous steps: collect the texts, wait for the
 * saved login to be restored, log in if needed, look up the link, send. Each step captures the
 * song or the SharedInfo by value, so nothing is kept between shares.
 */
#include "screens/share/QQSongShare.h"

#include "platform/MainThread.h"
#include "screens/share/ShareScreensLog.h"
#include "screens/shell/AppDelegate.h"
#include "screens/shell/AppTips.h"
#include "settings/OperationQueue.h"
#include "share/QQShareBLL.h"
#include "share/QQShareBLLInstance.h"
#include "share/SongModel.h"
#include "share/WeiBoSendData.h"

bool QQSongShare::share(const SongInfoPtr& song, const QImage& picture)
{
    // A null song ends quietly, while a record that cannot be filled shows a tip.
    if (!song)
        return false;
    WeiBoSendData* record = WeiBoSendData::weiBoSendData();
    if (!record->setSendDataWithSongInfo(song, picture, false)) {
        tip(QStringLiteral("似乎没有网络..."));
        return false;
    }
    SharedInfo info;
    info.text = record->textString();
    info.title = record->fileName();
    info.singerName = SongModel::singerOf(song->musictitle());
    info.imgIcon = picture;
    info.strFileHash = song->strFileHash();
    // Whether the saved login holds is known once the secret store has answered.
    if (QQShareBLLInstance::instance()->restoring()) {
        // True here means only that the share is waiting; whether a login then starts is no longer
        // reported to the caller.
        QQShareBLLInstance::instance()->whenRestored([song, info] { shareLoggedInOrNot(song, info); });
        return true;
    }
    return shareLoggedInOrNot(song, info);
}

bool QQSongShare::shareLoggedInOrNot(const SongInfoPtr& song, const SharedInfo& info)
{
    if (QQShareBLLInstance::instance()->isAuthValid()) {
        fetchLinkThenSend(song, info);
        return true;
    }
    return logInThen([song, info] { fetchLinkThenSend(song, info); });
}

bool QQSongShare::logInThen(std::function<void()> next)
{
    const bool started =
        QQShareBLLInstance::instance()->loginWithCallBackBlock([next = std::move(next)](const ResultRep& result) {
            // next runs only after a successful login, so a failed or refused one ends the share
            // with its message.
            if (result.resultCode == ResultRep::Success)
                next();
            else
                tip(result.resultMsg);
        });
    if (!started)
        qCWarning(lcShareScreens) << "QQ share: the login did not start";
    return started;
}

void QQSongShare::fetchLinkThenSend(const SongInfoPtr& song, const SharedInfo& info)
{
    // The link lookup blocks on the network.
    OperationQueue::dispatchGlobal([song, info] {
        const QString link = SongModel().getTryListenUrlWithSingerInfo(song);
        // Sending and tips belong to the main thread, so the link is carried back there.
        platform::performOnMain([info, link] {
            // The captured info is const inside the lambda, so the link goes into a copy.
            SharedInfo withLink = info;
            withLink.tryListenUrl = link;
            send(withLink);
        });
    });
}

void QQSongShare::send(const SharedInfo& info)
{
    const bool sent = QQShareBLLInstance::instance()->sendShared(info, [info](const ResultRep& result) {
        // A refused token was forgotten: the user logs in again, and the share goes after it.
        if (result.resultCode == ResultRep::Failure && !QQShareBLLInstance::instance()->isAuthValid()) {
            // This info already holds the link, so the retry skips the lookup and goes straight
            // from login to send.
            logInThen([info] { send(info); });
            return;
        }
        tip(result.resultMsg.isEmpty() ? QStringLiteral("分享失败") : result.resultMsg);
    });
    if (!sent)
        tip(QStringLiteral("分享失败"));
}

void QQSongShare::tip(const QString& text)
{
    // Without an application delegate the text goes to the log instead.
    if (AppDelegate* app = AppDelegate::App())
        app->tips()->showTipsViewOnMain(text);
    else
        qCInfo(lcShareScreens) << "QQ share:" << text;
}
