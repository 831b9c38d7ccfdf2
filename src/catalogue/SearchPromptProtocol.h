#pragma once

#include "catalogue/SearchPromptList.h"
#include "catalogue/SearchPromptProtocolDelegte.h"
#include "platform/SharedInstance.h"
#include "settings/DownloadHelperDelegate.h"
#include "settings/OperationQueue.h"

#include <QByteArray>
#include <QJsonArray>
#include <QMutex>

#include <memory>

// Suggestions while the user types a search keyword. One client for the process: it sends the
// typed text to the hot keyword service and hands each reply's suggestions, with the keyword of
// that reply's own request, to its delegate on the main thread. Replies may arrive out of order;
// none is cancelled. The kept list and the delegate are touched on the main thread only.
class SearchPromptProtocol : public DownloadHelperDelegate {
public:
    static constexpr const char* kMessagePrefix = "SearchPromptProtocol_message_";

    static std::shared_ptr<SearchPromptProtocol> sharedSearchPromptProtocol();

    // The address, or the empty text without a server configuration.
    static QString searchPromptURL();

    void SearchPromptHttpRe(const QString& keyword);
    // The HTTP job's answers, off the main thread.
    void didReceiveData(const QByteArray& body, const QString& message) override;
    void netError(const QString& error, const QString& message) override;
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
    // Forgets the kept list, the delegate and the keyword (tests).
    void reset();

private:
    friend class platform::SharedInstance<SearchPromptProtocol, SearchPromptProtocol>;
    SearchPromptProtocol();

    OperationQueue m_httpQueue;
    std::shared_ptr<SearchPromptList> m_promptList;
    mutable QMutex m_mutex; // tempKey, set from any thread
    QString m_tempKey;
    std::weak_ptr<SearchPromptProtocolDelegte> m_delegate;
};
