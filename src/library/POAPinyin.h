#pragma once

#include <QString>

#include <vector>

// Converts Chinese text to upper-case pinyin by a table of syllables.
class POAPinyin {
public:
    struct Row {
        const char16_t* syllable;
        const char16_t* characters;
    };

    POAPinyin() = delete;

    // Upper-case pinyin of the text: ASCII characters are kept, each character whose GB 18030 code
    // leads with 0xB0 to 0xF7 (the hanzi rows of GB 2312 and the GBK characters that share their
    // lead bytes) becomes the first syllable (alphabetically) that reads it, anything else is
    // dropped. A null
    // QString when a unit of the text has no GB 18030 code.
    static QString Convert(const QString& text);

    // Syllables with the characters read with them, in alphabetical order of the syllables.
    static const std::vector<Row>& pinyinTable();
};
