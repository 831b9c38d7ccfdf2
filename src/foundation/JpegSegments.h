#pragma once

#include <QList>
#include <QSize>

class QIODevice;

// Walks a JPEG's segments, from its start to its end, before any library reads it, reading the
// bytes between them as libjpeg's marker reader does: its frame header tells the picture's size
// and what libjpeg holds of its own, and the segments outside the scans are counted. A reader
// that keeps the segments it meets (Qt's keeps every comment and profile segment in front of the
// frame, appending each to a list it walks) spends work quadratic in them, and an empty one takes
// four bytes: a reply of a few megabytes can hold a million. A JPEG of more than kMaxSegments
// segments is refused here, having cost the bytes walked up to the bound. The walk passes over
// the scans' data without decoding it. No state; any thread.
class JpegSegments {
public:
    JpegSegments() = delete;

    // More segments than any picture has outside its scans: its tables, a few application
    // segments (a colour profile in up to a few dozen pieces, its metadata), a comment.
    static constexpr int kMaxSegments = 1024;

    struct Component {
        int horizontal = 1;
        int vertical = 1;

        bool operator==(const Component&) const = default;
    };
    // The picture as libjpeg decodes it: its frame header and how its first scan starts.
    struct Frame {
        QSize size;
        bool progressive = false;
        QList<Component> components;
        // The components of the first scan; 0 when the walk met no scan.
        int firstScanComponents = 0;

        // Whether libjpeg holds every coefficient of the picture while it decodes it: a
        // progressive picture's, and a sequential one's whose first scan leaves out a component
        // (its components come in scans of their own).
        bool buffered() const;
        // The bytes libjpeg holds in coefficients while it decodes the picture: every one of a
        // buffered picture's, each component padded to whole blocks of its sampling; none for
        // another.
        qint64 coefficientBytes() const;

        bool operator==(const Frame&) const = default;
    };

    enum class Outcome { Taken, NoJpeg, NoFrame, TooManySegments };
    struct Walk {
        Outcome outcome = Outcome::NoJpeg;
        // The first frame header's and the first scan's, when they were found.
        Frame frame;
        // The segments met outside the scans, up to the first over the bound.
        int segments = 0;
    };

    // Walks the JPEG the device holds from its position on, to its end or its first refusal; a
    // device that can seek is put back where it stood.
    static Walk walk(QIODevice& device);
};
