/*
 * Builds the text and picture of a microblog share in one process-wide record. Both fill methods
 * choose a short text by kind and pass it to a common step, which puts the configured line above
 * it, measures the result and goes back to the short text if it is too long. The song path first
 * checks offline mode and the connection, and remembers whether the song has a hash, because that
 * decides the limit.
 */
#include "share/WeiBoSendData.h"

#include "platform/NotificationCenter.h"
#include "settings/CdnProtocol.h"
#include "settings/ServiceEnvironment.h"
#include "share/ShareLog.h"
#include "statistic/UserActionStatistic.h"

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<WeiBoSendData>& g_record()
{
    static std::unique_ptr<WeiBoSendData> record;
    return record;
}

const QString kSongText = QStringLiteral("分享一首单曲, 《%1》(来自#Mubix音乐iPhone版#)");
const QString kListText = QStringLiteral("分享一个歌单, 《%1》(来自#Mubix音乐iPhone版#)");
const QString kAlbumText = QStringLiteral("分享一个专辑, 《%1》(来自#Mubix音乐iPhone版#)");

} // namespace

WeiBoSendData* WeiBoSendData::weiBoSendData()
{
    if (!g_record())
        g_record() = std::make_unique<WeiBoSendData>();
    return g_record().get();
}

void WeiBoSendData::reset() { g_record().reset(); }

bool WeiBoSendData::setSendDataWithSongInfo(const SongInfoPtr& song, const QImage& image, bool needReload)
{
    const auto environment = ServiceEnvironment::instance();
    // Offline mode is tested before the connection and announced by a notification, while a
    // missing connection goes to showAlerView. Both return before any field is written.
    if (environment->isOffline()) {
        platform::NotificationCenter::defaultCenter()->post(QStringLiteral("is_connect_net"));
        return false;
    }
    if (!environment->isNetConnected()) {
        qCInfo(lcShare) << "song share: no network";
        showAlerView(QStringLiteral("似乎没有网络..."));
        return false;
    }
    const QString hash = song ? song->strFileHash() : QString();
    // Must be set before setText(), whose length check picks its limit by this flag. A null song
    // counts as one without a hash.
    m_isnoHashStr = hash.isEmpty();
    if (needReload)
        UserActionStatistic::userActionStatistic()->actionTimesIncrease(kActionWeiboShare);
    const QString title = song && !song->musictitle().isNull() ? song->musictitle() : QStringLiteral("");
    m_songHash = hash;
    m_imageToShare = image;
    m_fileName = title;
    m_isNeedReoadLoadImage = needReload;
    m_fromSource = song ? song->fromPagePath() : QString();
    const QString shortText = kSongText.arg(title);
    setText(shortText);
    // A song without a hash never carries the extra line.
    if (m_isnoHashStr)
        m_textString = shortText;
    return true;
}

void WeiBoSendData::setSendDataWithType(int type, const QImage& image, const QString& title, const QString& imagePath)
{
    m_imageToShare = image;
    m_fileName = title;
    m_imageurl = imagePath;
    setText((type == 1 ? kListText : kAlbumText).arg(title));
}

void WeiBoSendData::setText(const QString& shortText)
{
    // Each fill clears the share path, so setSharePath() has to come after it.
    m_sharePath = QStringLiteral("");
    // The long text is stored first because checkIfExceed() measures m_textString, not an
    // argument.
    m_textString = withShareInfo(shortText);
    if (checkIfExceed())
        m_textString = shortText;
}

QString WeiBoSendData::withShareInfo(const QString& shortText)
{
    const QString extra = CdnProtocol::cndprotocol()->getValueForKey(QStringLiteral("shareinfo"));
    return extra.isEmpty() ? shortText : QStringLiteral("%1\n%2").arg(extra, shortText);
}

int WeiBoSendData::textLength(const QString& text)
{
    double count = 0;
    for (const QChar ch : text) {
        const ushort c = ch.unicode();
        // U+0800 is the first code point of three UTF-8 bytes. Each surrogate counts a half, so a
        // pair such as an emoji counts 1. "分享ab" gives 1 + 1 + 0.5 + 0.5 = 3, and "分享a" gives 2.5,
        // rounded up to 3.
        count += (c >= 0x800 && !ch.isSurrogate()) ? 1.0 : 0.5;
    }
    return static_cast<int>(std::ceil(count));
}

bool WeiBoSendData::checkIfExceed() const
{
    // A text exactly at the limit still passes: with a hash, 80 is kept and 81 falls back to the
    // short text.
    return textLength(m_textString) > (m_isnoHashStr ? kLimitWithoutHash : kLimitWithHash);
}
