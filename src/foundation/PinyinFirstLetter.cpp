/*
 * Looks a UTF-16 code unit up in a string literal indexed by its distance from the first
 * ideograph, and falls back to the unit's low byte outside that range.
 */
#include "foundation/PinyinFirstLetter.h"

namespace {

constexpr char16_t kFirstIdeograph = 0x4E00;
constexpr char16_t kLastIdeograph = 0x9FA5;

// One letter per code point from kFirstIdeograph to kLastIdeograph.
constexpr char firstLetterArray[] =
#include "foundation/PinyinFirstLetterTable.inc"
    ;
// Both ends count, plus the terminator: 0x9FA5 - 0x4E00 + 2 = 20903.
static_assert(sizeof(firstLetterArray) == kLastIdeograph - kFirstIdeograph + 2,
              "one letter per ideograph and the terminating zero");

} // namespace

unsigned char pinyinFirstLetter(char16_t unit)
{
    if (unit >= kFirstIdeograph && unit <= kLastIdeograph)
        return static_cast<unsigned char>(firstLetterArray[unit - kFirstIdeograph]);
    // Distinct units can share a result: U+3042 gives 0x42, the same as 'B'.
    return static_cast<unsigned char>(unit & 0xFF);
}
