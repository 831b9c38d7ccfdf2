#pragma once

#include "library/SongInfo.h"

#include <QImage>
#include <QString>

// What one microblog share of a song, a song list or an album says and shows: the text (the
// server configuration's "shareinfo" line over a short text, or the short text alone when the
// whole would be too long) and the picture. One record per process; main thread.
class WeiBoSendData {
public:
    static constexpr int kActionWeiboShare = 280;
    static constexpr int kLimitWithHash = 80;
    static constexpr int kLimitWithoutHash = 140;

    static WeiBoSendData* weiBoSendData();
    static void reset();

    // Fills the record for a song; false (the record unchanged) when offline mode or a missing
    // connection forbids the share.
    bool setSendDataWithSongInfo(const SongInfoPtr& song, const QImage& image, bool needReload);
    // Fills the record for a song list (type 1) or an album (any other type).
    void setSendDataWithType(int type, const QImage& image, const QString& title, const QString& imagePath);

    // The text's length as the platform counts it: a unit of three UTF-8 bytes counts 1, every
    // other unit a half; the sum rounded up.
    static int textLength(const QString& text);
    // The text is over the limit of the last song share.
    bool checkIfExceed() const;
    void showAlerView(const QString&) {}

    QString textString() const { return m_textString; }
    void setTextString(const QString& text) { m_textString = text; }
    QImage imageToShare() const { return m_imageToShare; }
    void setImageToShare(const QImage& image) { m_imageToShare = image; }
    QString sharePath() const { return m_sharePath; }
    void setSharePath(const QString& path) { m_sharePath = path; }
    bool isNeedReoadLoadImage() const { return m_isNeedReoadLoadImage; }
    void setIsNeedReoadLoadImage(bool on) { m_isNeedReoadLoadImage = on; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    QString singer() const { return m_singer; }
    void setSinger(const QString& singer) { m_singer = singer; }
    QString songHash() const { return m_songHash; }
    void setSongHash(const QString& hash) { m_songHash = hash; }
    QString fromSource() const { return m_fromSource; }
    void setFromSource(const QString& source) { m_fromSource = source; }
    QString imageurl() const { return m_imageurl; }
    void setImageurl(const QString& url) { m_imageurl = url; }

private:
    // The short text under the "shareinfo" line, or alone when that line is empty.
    static QString withShareInfo(const QString& shortText);
    // Sets the text, falling back to the short text past the limit.
    void setText(const QString& shortText);

    QString m_textString;
    QImage m_imageToShare;
    bool m_isnoHashStr = false;
    QString m_sharePath;
    bool m_isNeedReoadLoadImage = false;
    QString m_fileName;
    QString m_singer;
    QString m_songHash;
    QString m_fromSource;
    QString m_imageurl;
};
