#pragma once

#include <QString>

// How the share composer counts its text: (GB 18030 bytes + 1) / 2, so a Chinese character
// counts 1 and an ASCII character one half, an odd half rounded up once for the whole text.
class WeiboTextCount {
public:
    WeiboTextCount() = delete;

    static constexpr int kDefaultLimit = 130;

    static int count(const QString& text);
    // The text's limit once the share link is known: 130 for a link of up to 140 counted
    // characters, 270 minus its count beyond.
    static int limitForLink(const QString& link);
};
