#pragma once

#include "catalogue/SearchPromptList.h"
#include "catalogue/SearchPromptProtocolDelegte.h"

#include <QByteArray>
#include <QJsonArray>
#include <QMutex>
#include <QThreadPool>

#include <functional>
#include <memory>

// Suggestions while the user types a search keyword. One client for the process: it sends the
// typed text to the hot keyword service and hands each reply's suggestions, with the keyword of
// that reply's own request, to its delegate on the main thread. Replies may arrive out of order;
// none is cancelled. The kept list and the delegate are touched on the main thread only.
class SearchPromptProtocol {
public:
    static constexpr const char* kMessagePrefix = "SearchPromptProtocol_message_";

    // One outgoing request as the HTTP job takes it.
    struct Request {
        QString url;
        QString userAgentTag;
        QString message;
        bool gzip = true;
    };
    using DataHandler = std::function<void(const QByteArray& body, const QString& message)>;
    using ErrorHandler = std::function<void(const QString& error, const QString& message)>;
    // Sends a request and calls back off the main thread; the default reads the URL plainly on
    // the client's own pool. The application hands it to its HTTP jobs.
    using Sender = std::function<void(const Request&, DataHandler, ErrorHandler)>;

    static SearchPromptProtocol& sharedSearchPromptProtocol();

    // The address, or the empty text without a server configuration.
    static QString searchPromptURL();

    void SearchPromptHttpRe(const QString& keyword);
    void didReceiveData(const QByteArray& body, const QString& message);
    void netError(const QString& error, const QString& message);
    // Main thread: parse, keep, notify.
    void showKeywordMatchResult(const QByteArray& body, const QString& message);

    // Fills and returns the kept list; null (and the kept list null) for an unreadable reply.
    std::shared_ptr<SearchPromptList> tokenlist(const QByteArray& body);
    static QList<SearchPromptInfo> tokeninfo(const QJsonArray& data);

    QStringList getSearchResultArray() const;
    std::shared_ptr<SearchPromptList> promptList() const { return m_promptList; }
    QString tempKey() const;

    // Not retained.
    void setSearchPromptProtocolDelegte(std::weak_ptr<SearchPromptProtocolDelegte> delegate);
    void setSender(Sender sender);
    // Waits for requests under way and forgets the kept list, delegate, sender and keyword.
    void reset();

private:
    SearchPromptProtocol();
    void send(const Request& request);

    QThreadPool m_httpQueue;
    std::shared_ptr<SearchPromptList> m_promptList;
    mutable QMutex m_mutex;  // tempKey and the sender, set from any thread
    QString m_tempKey;
    Sender m_sender;
    std::weak_ptr<SearchPromptProtocolDelegte> m_delegate;
};
