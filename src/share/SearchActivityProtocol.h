#pragma once

#include "catalogue/SearchActivityInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The current activity of the catalogue service: its request address and the reader of its reply
// { "status", "error", "data": { "info": [ { "type", "title", "url", "imgurl" }, ... ] } }.
class SearchActivityProtocol {
public:
    SearchActivityProtocol() = delete;

    static QString requestURL();
    // The record of the last element of "info" (hasActivity: any element had a "url"); null for
    // an absent or unreadable body.
    static std::unique_ptr<SearchActivityInfo> TokenData(const QByteArray& body);
};
