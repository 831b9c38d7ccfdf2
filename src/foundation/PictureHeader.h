#pragma once

#include <QByteArray>

// What a picture's first bytes tell beyond what the image reader reports: whether a PNG's rows
// come interlaced (its reader then holds the whole picture before scaling it), and where a BMP's
// pixels end. A JPEG's header is walked whole (JpegSegments). No state; any thread.
class PictureHeader {
public:
    PictureHeader() = delete;

    // The bytes looked at: a PNG's and a BMP's header.
    static constexpr int kHeadBytes = 64;

    // Whether the bytes begin a PNG whose rows come interlaced.
    static bool isInterlacedPng(const QByteArray& head);

    // The bytes a BMP takes from its start to the end of its pixels, as its header tells: its
    // reader fills the rows of a BMP cut short with black and reports no error. 0 for what is no
    // BMP, and for a compressed one whose header does not tell.
    static qint64 bmpBytes(const QByteArray& head);
};
