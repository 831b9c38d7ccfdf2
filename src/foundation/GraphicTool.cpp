/*
 * Converts colours between packed or float RGB and HSL, and recolours a pixel while keeping its
 * alpha. Hue runs from 0 to 360, saturation and lightness from 0 to 100; packed colours hold red
 * in the lowest byte and alpha in the highest. The packed functions wrap the float ones, and
 * calMergeColor chains both directions.
 */
#include "foundation/GraphicTool.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kEpsilon = 0.00001f;

bool near(float a, float b) { return std::fabs(a - b) <= kEpsilon; }

float hueToChannel(float p, float q, float t)
{
    // Callers pass the hue shifted by a third either way, so t can leave 0 to 1 by less than a
    // turn and one step brings it back.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * (0.6666667f - t) * 6;
    return p;
}

// Clamps first, then truncates: 0.5 gives 127, and a channel above 1 gives 255.
quint32 toByte(float channel) { return quint32(std::clamp(channel * 255.0f, 0.0f, 255.0f)); }

} // namespace

void GraphicTool::rgbf2HSL(float r, float g, float b, float* retH, float* retS, float* retL)
{
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float delta = max - min;

    if (retH) {
        float h = 0;
        if (delta > kEpsilon) {
            // The 360 keeps the hue from going negative: r 1, g 0, b 0.5 gives -30 + 360 = 330.
            if (near(max, r))
                h = 60 * (g - b) / delta + (g < b ? 360 : 0);
            else if (near(max, g))
                h = 60 * (b - r) / delta + 120;
            else if (near(max, b))
                h = 60 * (r - g) / delta + 240;
        }
        *retH = std::clamp(h, 0.0f, 360.0f);
    }
    // Saturation is computed from the lightness below, so without retL it is not written either.
    if (!retL)
        return;
    const float l = (max + min) / 2;
    *retL = std::clamp(l, 0.0f, 1.0f) * 100;
    if (!retS)
        return;
    float s = 0;
    if (l > kEpsilon && delta > kEpsilon)
        s = l <= 0.5f ? delta / (max + min) : delta / (2 - max - min);
    *retS = std::clamp(s, 0.0f, 1.0f) * 100;
}

void GraphicTool::rgb2HSL(quint32 color, float* retH, float* retS, float* retL)
{
    rgbf2HSL((color & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, ((color >> 16) & 0xFF) / 255.0f, retH, retS,
             retL);
}

float GraphicTool::calPowl(float x)
{
    // The power in double precision of a single-precision exponent, as the curve was tuned.
    const double exponent = 0.88f;
    // The branches mirror each other around 50, which keeps the base of pow from being negative:
    // 60 gives about 7.59 and 40 about -7.59.
    if (x - 50 > 0)
        return float(std::pow(double(x - 50), exponent));
    return float(-std::pow(double(50 - x), exponent));
}

void GraphicTool::hsl2RGBF(float hh, float ss, float ll, quint16 /*a*/, float* retR, float* retG, float* retB)
{
    const float s = ss / 100;
    const float l = ll / 100;
    const float h = hh / 360;
    const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
    const float p = 2 * l - q;
    if (retR)
        *retR = hueToChannel(p, q, h + 0.3333333f);
    if (retG)
        *retG = hueToChannel(p, q, h);
    if (retB)
        *retB = hueToChannel(p, q, h - 0.3333333f);
}

void GraphicTool::hsl2RGB(float hh, float ss, float ll, quint16 a, quint32* retColor)
{
    float r = 0, g = 0, b = 0;
    hsl2RGBF(hh, ss, ll, a, &r, &g, &b);
    // Only the low eight bits of a survive the shift.
    if (retColor)
        *retColor = toByte(r) | toByte(g) << 8 | toByte(b) << 16 | quint32(a) << 24;
}

quint32 GraphicTool::calMergeColor(quint32 color, float powl, float selectH, float selectS, float /*selectL*/)
{
    float l = 0;
    rgb2HSL(color, nullptr, nullptr, &l);
    // Pure black and pure white are returned as they are, so they never take on the selected hue.
    if (l >= 100 || l <= 0)
        return color;
    quint32 merged = 0;
    // Only lightness and alpha come from the original colour. The sum l + powl may leave 0 to 100;
    // toByte then limits the resulting channels.
    hsl2RGB(selectH, selectS, l + powl, quint16(color >> 24), &merged);
    return merged;
}
