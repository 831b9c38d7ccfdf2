#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <mutex>

class DownLoadMusicRecord;
class PlayMusicRecord;
class PlayMVRecord;

// Posts one entry to a log server of the service: common client and account fields plus the
// record's, signed, as the JSON form field "data". The post is synchronous (up to 5 s): callers
// run it on a worker thread. Posts through one model run one at a time.
class AccountRecordModel {
public:
    static constexpr int kTimeOutSeconds = 5;

    void writeDownloadRecord(const DownLoadMusicRecord& record);
    // Nothing for a local play (stream 1).
    void writePlayMusicRecord(const PlayMusicRecord& record);
    void writePlayMVRecord(const PlayMVRecord& record);

    static QVariantMap initParamsDictionary();
    // The JSON text of an entry, signed under "k".
    static QString entryText(const QVariantMap& properties);
    // The reply, or a null array when the post failed.
    QByteArray doPostWithUrl(const QString& url, const QString& jsonText);

private:
    std::mutex m_lock;
};
