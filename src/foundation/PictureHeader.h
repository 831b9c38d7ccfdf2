#pragma once

#include <QByteArray>
#include <QSize>

// What a picture's first bytes tell of the memory its decoding takes beyond what the image
// reader reports: whether a PNG's rows come interlaced (its reader then holds the whole picture
// before scaling it), and the bytes a progressive JPEG's coefficients take (libjpeg keeps all of
// them for the whole picture, whatever size it is decoded at). No state; any thread.
class PictureHeader {
public:
    PictureHeader() = delete;

    // The bytes looked at: a JPEG's frame header may follow its thumbnails and colour profiles.
    static constexpr int kHeadBytes = 256 * 1024;

    // Whether the bytes begin a PNG whose rows come interlaced.
    static bool isInterlacedPng(const QByteArray& head);

    // The bytes a progressive JPEG of the given size holds in coefficients while it decodes;
    // 0 for a sequential JPEG and for what is no JPEG. A JPEG whose frame header does not lie in
    // head is counted as progressive with three full-size components, the costliest it can be.
    static qint64 progressiveJpegBytes(const QByteArray& head, const QSize& size);

    // The bytes a BMP takes from its start to the end of its pixels, as its header tells: its
    // reader fills the rows of a BMP cut short with black and reports no error. 0 for what is no
    // BMP, and for a compressed one whose header does not tell.
    static qint64 bmpBytes(const QByteArray& head);
};
