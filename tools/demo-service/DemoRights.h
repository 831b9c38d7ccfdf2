#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

// The demo user-rights server and hash-information service. Rights follow the VIP type that
// the request's header names: diamond (1, 2) may download everything, gold (3, 4) up to
// high-quality mp3 with 150 downloads, free users (0) up to standard mp3; any other type is
// refused as unknown (152). A download ask is refused (145, with a tip) when a song's quality is
// above the type's limit. The hash service knows the songs it was given: each with the flag
// "Info" 1 (charged) or 0, its hash sent back in upper case.
//
// The answers are plain functions of the request, so the demo routes and the tests' fake service
// give the same ones. Safe to call from several threads.
// The commands and status bytes are the client's (UserRightHttpDao).
class DemoRights {
public:
    // Lower-case hex hash → charged.
    explicit DemoRights(std::map<std::string, bool> knownHashes = {});

    // The reply envelope to a request envelope of the rights server.
    QByteArray answer(const QByteArray& request) const;
    // The JSON reply of the hash-information service to its JSON request; empty when the
    // request does not read.
    QByteArray hashInfo(const QByteArray& request) const;

    // The highest download quality of a VIP type (0 for an unknown one).
    static quint32 maxDownloadQuality(qint32 vipType);

private:
    std::map<std::string, bool> m_knownHashes;
};
