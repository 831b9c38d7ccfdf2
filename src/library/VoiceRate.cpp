/*
 * Grades a song from 0 to 4, letting a lossless extension decide before the bit rate is looked at,
 * and uses the grade to pick the caption.
 */
#include "library/VoiceRate.h"

int VoiceRate::getLevelWithBitRate(const SongInfoPtr& song)
{
    if (!song)
        return 0;
    const QString ext = song->fileExt().toUpper();
    if (ext == QLatin1String("APE") || ext == QLatin1String("FLAC"))
        return 4;
    const quint16 bitrate = song->bitrate();
    if (bitrate == 0)
        return 0;
    if (bitrate < 128)
        return 1;
    if (bitrate < 320)
        return 2;
    return 3;
}

QString VoiceRate::getCaptionWithBitRate(const SongInfoPtr& song)
{
    // Indexed by level: the five entries must stay in step with the levels 0 to 4 returned above.
    static const char16_t* const kCaptions[] = {u"无", u"标准", u"优品", u"高品", u"超品"};
    return QString::fromUtf16(kCaptions[getLevelWithBitRate(song)]);
}
