#pragma once

#include <QVariant>

// Integer reading of any value through its text form.
class NSObjectStringTool {
public:
    NSObjectStringTool() = delete;

    // The value's text read as a signed 32-bit decimal integer, white space allowed around it and
    // out-of-range numbers held to the nearest limit; 0 unless the whole text is one integer.
    // A boolean reads as 1 or 0, an invalid value as 0.
    static int mxIntValue(const QVariant& value);
};
