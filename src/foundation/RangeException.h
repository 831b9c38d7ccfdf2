#pragma once

#include <stdexcept>
#include <string>

// Raised when a read would run past the end of a byte buffer (or start outside it). Nothing is
// read in that case; the reader's position stays where the failed part of the field begins.
class RangeException : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};
