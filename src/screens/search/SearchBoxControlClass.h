#pragma once

#include "catalogue/SearchPromptProtocolDelegte.h"
#include "screens/search/SearchBoxControlClassDelegte.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <memory>

// The suggestions while the user types: every list the service sent, cached under the keyword
// it was asked for, and one request per new text through the suggestion client. Each answer
// names its own keyword, so a late answer only fills the cache; the delegate decides whether to
// show it. A keystroke that comes before the previous request has been handed on sends none.
// Main thread only.
class SearchBoxControlClass : public SearchPromptProtocolDelegte,
                              public std::enable_shared_from_this<SearchBoxControlClass> {
public:
    static std::shared_ptr<SearchBoxControlClass> sharedSearchBoxControlClass();
    // Drops the shared controller; for tests.
    static void reset();

    QString keyWord() const { return m_keyWord; }
    void setKeyWord(const QString& keyword) { m_keyWord = keyword; }
    void setSearchBoxControlClassDelegte(SearchBoxControlClassDelegte* delegate) { m_delegate = delegate; }

    bool isHaveKeyWord() const;
    // The cached list of keyWord (empty when none).
    QStringList returnSearchResult();
    void searchForKeyThread(const QString& text);
    void returnSearchDate(const QString& keyword, const QStringList& suggestions) override;
    void removeAllSearchResult() { m_searchResultDict.clear(); }
    bool isBusy() const { return m_isDoSearchWithKey; }

private:
    QString m_keyWord;
    QHash<QString, QStringList> m_searchResultDict;
    QStringList m_tempSearchResultArray;
    bool m_isDoSearchWithKey = false;
    SearchBoxControlClassDelegte* m_delegate = nullptr;
};
