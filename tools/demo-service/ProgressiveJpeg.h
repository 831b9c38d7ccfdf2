#pragma once

#include <string>

// A progressive JPEG of one colour or of a photograph's grain, of any size, written by libjpeg a
// row at a time: the picture is never held, only its coefficients; and the like in sequential
// scans of one component each. For the demo service's misbehaving pictures and the tests'.
class ProgressiveJpeg {
public:
    enum Colour { Grey, Colour420 };

    // The picture in libjpeg's usual progressive script (10 scans in colour, 6 in grey), every
    // pixel of the colour 0x8a3b2e (or its grey), followed by repeats more copies of its last
    // scan, an AC refinement of some 35 bytes each: every copy walks every block of the
    // component again.
    static std::string bytes(int width, int height, Colour colour, int repeats = 0);
    // A grey picture whose 63 AC coefficients each come in a scan of their own after the DC
    // scan, 64 scans, every one a consistent step; with refined, every scan is first sent at
    // half precision and then refined, 128 scans.
    static std::string coefficientApart(int width, int height, bool refined);
    // A 4:2:0 colour picture in the usual progressive script whose every pixel differs from its
    // neighbours by up to amplitude on smooth waves of colour, as a photograph's grain, at the
    // given JPEG quality: it weighs what a photograph of its size and quality weighs.
    static std::string grainy(int width, int height, int amplitude, int quality);
    // A 4:2:0 colour picture in three sequential scans, one for each component, which a decoder
    // holds whole until the last has come: of one colour, or of grain as grainy() makes it.
    static std::string componentsApart(int width, int height, int amplitude = 0, int quality = 0);
};
