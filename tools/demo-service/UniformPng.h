#pragma once

#include <cstdint>
#include <string>

// A PNG of one colour, of any size, bit depth, colour type and row order, written row by row
// without ever holding its pixels: a huge picture takes a few kilobytes, and one its reader
// must decode whole (16 bits a channel, grey, a palette, interlaced rows) can be made as
// easily as any other. For the demo service's misbehaving pictures and the tests'.
class UniformPng {
public:
    // The PNG colour types.
    enum ColourType : std::uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

    // A PNG of width × height pixels, 8 or 16 bits a channel (8 for a palette), every pixel of
    // the colour 0x8a3b2e (its grey or its first palette entry), opaque; interlaced rows come
    // in the seven passes of Adam7.
    static std::string bytes(int width, int height, int bitDepth, ColourType colourType, bool interlaced = false);
    // A chunk of the given four-letter type holding data: its length, type, data and CRC.
    static std::string chunk(const char* type, const std::string& data);
};
