#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QObject;

// Decodes pictures for the main thread, which decodes none itself: a picture's decode may take
// more than a frame, and it waits for its turn in the slots and the byte budget every decode
// shares (PictureDecodeSlots), where the main thread would stand still. The decodes run on the
// global operation pool as many at a time as the slots let decode, the rest waiting in order
// without holding a thread; each result is handed to done on the main thread, unless context
// (the view that shows it), where one is given, is gone by then. A decode still queued at the
// application's end ends undecoded, and its done may never run. Called on the main thread.
class PictureDecodeQueue {
public:
    PictureDecodeQueue() = delete;

    using Done = std::function<void(const QImage&)>;

    // PictureDecoder::decodeFile() of the kept picture, handed to done.
    static void decodeFile(const QString& path, const QSize& shown, Done done);
    static void decodeFile(const QString& path, const QSize& shown, const QObject* context, Done done);
    // PictureDecoder::decode() of the bytes, handed to done.
    static void decode(const QByteArray& bytes, const QSize& shown, Done done);
    static void decode(const QByteArray& bytes, const QSize& shown, const QObject* context, Done done);
    // PictureDecoder::isPicture() of the bytes, handed to done.
    static void isPicture(const QByteArray& bytes, std::function<void(bool)> done);
};
