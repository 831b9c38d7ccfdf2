#pragma once

#include <QMutex>
#include <QString>

#include <memory>

// The name of the list that is playing; a playing cloud list is named "is_mubixcloudlist"
// followed by its list name. Empty until something sets it.
class PlayListConProtocol {
public:
    static constexpr const char* kCloudListPrefix = "is_mubixcloudlist";

    static std::shared_ptr<PlayListConProtocol> playListConProtocol();
    // Drops the process-wide holder; for tests.
    static void resetInstance();

    QString nowplaylistname() const;
    void setNowplaylistname(const QString& name);

private:
    mutable QMutex m_lock;
    QString m_nowplaylistname = QStringLiteral("");
};
