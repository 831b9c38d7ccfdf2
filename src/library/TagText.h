#pragma once

#include <QByteArray>
#include <QString>

namespace TagLib {
class File;
class Tag;
} // namespace TagLib

// The title, artist and album of an audio file's tag as text.
//
// Old taggers wrote Chinese names as GB 18030 bytes into ID3 frames that say they are Latin-1
// (and into ID3v1, which has no encoding at all). Only those 8-bit frames can hold such bytes:
// a UTF-16 or UTF-8 frame, a Vorbis comment or an MP4 atom says what its characters are. Each
// 8-bit field that holds a European name (Latin-1 letters of which at least one, read as
// GB 18030, gives no character of common Chinese) stays Latin-1 on its own. The other 8-bit
// fields of the tag are judged together by ICU's charset detector, since one tool wrote them all
// and one name alone gives it too little to go on; they are read as GB 18030 only when the
// detector is more confident of GB 18030 than of Latin-1.
class TagText {
public:
    struct Fields {
        QString title;
        QString artist;
        QString albumTitle;
    };

    TagText() = delete;

    // The fields of the file's tag; empty fields are null.
    static Fields read(TagLib::File& file, TagLib::Tag& tag);

    // Whether the detector takes the bytes (8-bit text, lines joined by '\n') for GB 18030
    // rather than Latin-1.
    static bool detectsGb18030(const QByteArray& bytes);
};
