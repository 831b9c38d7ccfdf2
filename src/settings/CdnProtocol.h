#pragma once

#include "platform/SharedInstance.h"
#include "settings/CdnInfo.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

// The server configuration: fetched from the configuration service at start-up, kept as
// "config.xml" in the documents folder (the application's own copy is put there on first use),
// answering lookups by key. A lookup answers only while the document's "status" reads exactly
// "1"; otherwise (null result) every caller uses its own built-in default. A downloaded document
// without that status, larger than kMaxDocumentBytes or declaring a document type of its own
// never replaces the last good one. The cached file is parsed once, by the first thread that
// asks, and its table shared with every other. An address written as a path ("/i/") lies on the
// service's host (ServiceHost).
class CdnProtocol {
public:
    static std::shared_ptr<CdnProtocol> cndprotocol();
    // Forgets the instance; for tests.
    static void reset();

    // Runs the start-up sequence (cached version, announced version, download when newer) on a
    // thread of its own.
    static void fetchAtStartup();

    // Version of the table in memory, loading the cached file on first use; 0 = none.
    int LoclCDNConfigVer();
    // Version the service announces, asked once; 0 = not known.
    int CDNConfigVer();
    // Makes a configuration available, downloading a newer one when announced (never on the
    // main thread); true when lookups can be tried. With no table and no readable cached file it
    // answers false: the callers use their built-in defaults.
    bool CDNConfigPath();

    QString getValueForKey(const QString& key) const;
    QString getValueForKey(const QString& key, const QString& defaultValue);
    QString getcdnUrlForKey(const QString& key) const;
    QString getsrcUrlForKey(const QString& key) const;
    // Connection time-out in whole seconds for the current network kind; 15 when unknown.
    int TimeOutDate() const;
    // A copy of the table, for callers that read an element's attributes.
    CdnTable allUrlDict() const;

    // Addresses of the version question and of the document of an announced version.
    static QString versionUrl();
    static QString documentUrl(int announced);
    // Downloads the document of an announced version (no region check, tagged); null when it
    // did not come with a 200 reply or is larger than kMaxDocumentBytes (then tooLarge is set).
    static QByteArray requestDocument(int announced, const QString& tag, bool* tooLarge = nullptr);
    // Whether lookups in a table answer: its "status" reads exactly "1".
    static bool isValid(const CdnTable& table);

    // Element that carries "wificonntimeout" and "g2conntimeout" (milliseconds).
    static constexpr const char* kTimeOutElement = "conntimeout";
    static constexpr int kDefaultTimeOutSeconds = 15;
    // A document larger than this is refused, from the service and in the documents folder. The
    // service publishes a few kilobytes; a document is parsed whole, held in memory whole and
    // read again at every start, which a runaway one makes cost hundreds of megabytes each time.
    static constexpr qint64 kMaxDocumentBytes = 1024 * 1024;

private:
    friend class platform::SharedInstance<CdnProtocol, CdnProtocol>;
    CdnProtocol() = default;
    // The entry of key when the table is valid (its "status" reads "1").
    const CdnInfo* validEntry(const CdnTable& table, const QString& key) const;
    CdnTable table() const;
    // An address written as a path ("/i/"), joined to the service's host; any other text as it is.
    static QString onServiceHost(const QString& address);
    // A copy of the table with its texts and "cdn", "src" and "backup" addresses made whole.
    static CdnTable onServiceHost(CdnTable table);
    void install(const CdnTable& table);
    bool loadCachedFile();
    bool downloadDocument();
    // Installs and caches a newer document; the new "splashid" when one was installed.
    bool installNewerDocument(std::optional<int>* splashId);

    std::atomic<int> m_CDNConfigVer{0};
    std::atomic<int> m_LoclCDNConfigVer{0};
    mutable std::mutex m_urlDictLock;
    CdnTable m_allUrlDict;
    std::mutex m_downloadLock;
    std::mutex m_loadLock;
    bool m_cachedFileRead = false; // under m_loadLock
};
