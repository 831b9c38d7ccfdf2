#pragma once

#include <QStringList>

// Hears the suggestions for a keyword, on the main thread.
class SearchPromptProtocolDelegte {
public:
    virtual ~SearchPromptProtocolDelegte() = default;
    // The keyword as typed and the suggested keywords.
    virtual void returnSearchDate(const QString& keyword, const QStringList& suggestions) = 0;
};
