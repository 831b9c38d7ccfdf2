#pragma once

#include <QString>

// One entry of the hot keyword store: a keyword, or a game entry with its address.
struct SearchHOtKeyInfo {
    QString keyWord;
    QString gameOtherUrl;
    bool isGameType = false;
};
