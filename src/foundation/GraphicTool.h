#pragma once

#include <QtGlobal>

// RGB <-> HSL conversion and the colour mixing with which skins tint their images. Packed
// colours keep red in byte 0, green in byte 1, blue in byte 2 and alpha in byte 3. Hue is in
// degrees (0 to 360), saturation and lightness in percent (0 to 100). Result places may be null.
// Nothing here allocates: the tinting runs it once per pixel.
class GraphicTool {
public:
    GraphicTool() = delete;

    // Channels are reals 0 to 1. Saturation is computed only when lightness is asked for too.
    static void rgbf2HSL(float r, float g, float b, float* retH, float* retS, float* retL);
    // Bytes 0, 1 and 2 of the packed colour divided by 255.
    static void rgb2HSL(quint32 color, float* retH, float* retS, float* retL);

    // The lightness shift of a skin colour of lightness x: (x - 50)^0.88 above 50,
    // -(50 - x)^0.88 otherwise (so 50 gives negative zero).
    static float calPowl(float x);

    // Channels as reals 0 to 1; `a` is not used.
    static void hsl2RGBF(float hh, float ss, float ll, quint16 a, float* retR, float* retG, float* retB);
    // Channels scaled by 255, clamped and truncated, packed with `a` in byte 3.
    static void hsl2RGB(float hh, float ss, float ll, quint16 a, quint32* retColor);

    // The colour at the selected hue and saturation and at its own lightness plus `powl`, with
    // its own alpha; pure white and pure black come back unchanged. `selectL` is not used.
    static quint32 calMergeColor(quint32 color, float powl, float selectH, float selectS, float selectL);
};
