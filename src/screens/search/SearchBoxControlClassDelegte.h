#pragma once

#include <QStringList>

// Hears the suggestions for a keyword, on the main thread.
class SearchBoxControlClassDelegte {
public:
    virtual ~SearchBoxControlClassDelegte() = default;
    virtual void retureSearchDateAndReloadDate(const QString& keyword, const QStringList& suggestions) = 0;
};
