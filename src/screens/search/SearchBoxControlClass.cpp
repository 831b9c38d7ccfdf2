/*
 * Fetches search suggestions for typed text and keeps each answer by keyword, so a known keyword
 * sends no request. A new one goes to the prompt client, whose answer is stored and passed to the
 * delegate.
 */
#include "screens/search/SearchBoxControlClass.h"

#include "catalogue/SearchPromptProtocol.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
std::shared_ptr<SearchBoxControlClass>& slot()
{
    static std::shared_ptr<SearchBoxControlClass> shared;
    return shared;
}
} // namespace

std::shared_ptr<SearchBoxControlClass> SearchBoxControlClass::sharedSearchBoxControlClass()
{
    if (!slot())
        slot() = std::make_shared<SearchBoxControlClass>();
    return slot();
}

void SearchBoxControlClass::reset() { slot().reset(); }

// Tests for the key, not for content: a keyword answered with an empty list counts as known and
// isn't asked again.
bool SearchBoxControlClass::isHaveKeyWord() const { return m_searchResultDict.contains(m_keyWord); }

QStringList SearchBoxControlClass::returnSearchResult()
{
    m_tempSearchResultArray = m_searchResultDict.value(m_keyWord);
    return m_tempSearchResultArray;
}

// If "a" and "ab" arrive in one turn, "a" is sent and "ab" returns here, leaving m_keyWord at "a".
void SearchBoxControlClass::searchForKeyThread(const QString& text)
{
    if (m_isDoSearchWithKey)
        return;
    m_keyWord = text;
    if (isHaveKeyWord()) {
        returnSearchResult();
        return;
    }
    QString q = text;
    q.remove(QLatin1Char('\n'));
    auto client = SearchPromptProtocol::sharedSearchPromptProtocol();
    client->SearchPromptHttpRe(q);
    client->setSearchPromptProtocolDelegte(weak_from_this());
    // Held until the main loop has turned once: keystrokes of the same turn send nothing.
    m_isDoSearchWithKey = true;
    // A weak pointer, as reset may drop the shared object before the queued call runs.
    const std::weak_ptr<SearchBoxControlClass> weak = weak_from_this();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [weak] {
        if (auto self = weak.lock())
            self->m_isDoSearchWithKey = false;
    }, Qt::QueuedConnection);
}

// Stores under the answer's own keyword, since m_keyWord may have moved on by then.
void SearchBoxControlClass::returnSearchDate(const QString& keyword, const QStringList& suggestions)
{
    m_searchResultDict.insert(keyword, suggestions);
    if (m_delegate)
        m_delegate->retureSearchDateAndReloadDate(keyword, suggestions);
}
