#pragma once

// The initial letter of a character's pinyin reading: for U+4E00..U+9FA5 a lower-case ASCII
// letter (never i, u or v) from a generated table; for any other code unit its low eight bits,
// so ASCII characters give themselves.
unsigned char pinyinFirstLetter(char16_t unit);
