#pragma once

#include <string>

// Pictures of the demo catalogue, drawn from their name: a diagonal blend of two colours taken
// from the name's digest, so each cover is stable and distinct. Written as 24-bit BMP files.
class DemoPicture {
public:
    static std::string bmp(const std::string& name, int side = 150);
};
