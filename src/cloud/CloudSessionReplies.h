#pragma once

#include "settings/DownloadHelperDelegate.h"

#include <QtGlobal>

#include <memory>

class CloudMusicMenguData;

// The delegate of one cloud-list request: it hands the result to the controller with the session
// the request was made in, so that the controller drops what comes after that session ended (a
// log-out). It holds the controller weakly: a reply that outlives the controller goes nowhere.
class CloudSessionReplies : public DownloadHelperDelegate {
public:
    CloudSessionReplies(std::weak_ptr<CloudMusicMenguData> controller, quint64 session);

    void didReceiveData(const QByteArray& data, const QString& message) override;
    void netError(const QString& error, const QString& message) override;

private:
    std::weak_ptr<CloudMusicMenguData> m_controller;
    quint64 m_session;
};
