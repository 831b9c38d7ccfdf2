#include "settings/PictureDecodeQueue.h"

#include "foundation/PictureDecoder.h"
#include "platform/MainThread.h"
#include "settings/Operation.h"
#include "settings/OperationQueue.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace {

class DecodeOperation : public Operation {
public:
    DecodeOperation(std::function<QImage()> work, PictureDecodeQueue::Done done)
        : m_work(std::move(work))
        , m_done(std::move(done))
    {
    }

    void start() override
    {
        const QImage image = m_work();
        platform::postToMain([done = std::move(m_done), image] { done(image); });
    }

private:
    std::function<QImage()> m_work;
    PictureDecodeQueue::Done m_done;
};

void enqueue(std::function<QImage()> work, PictureDecodeQueue::Done done)
{
    // No more decodes run at once than the slots let decode: the others wait in this queue
    // rather than on the pool's threads, which the network's work needs too.
    static OperationQueue queue(PictureDecoder::kMaxDecodesAtOnce);
    queue.addOperation(std::make_shared<DecodeOperation>(std::move(work), std::move(done)));
}

PictureDecodeQueue::Done whileAlive(const QObject* context, PictureDecodeQueue::Done done)
{
    return [context = QPointer<const QObject>(context), done = std::move(done)](const QImage& image) {
        if (context)
            done(image);
    };
}

} // namespace

void PictureDecodeQueue::decodeFile(const QString& path, const QSize& shown, Done done)
{
    enqueue([path, shown] { return PictureDecoder::decodeFile(path, shown); }, std::move(done));
}

void PictureDecodeQueue::decodeFile(const QString& path, const QSize& shown, const QObject* context, Done done)
{
    decodeFile(path, shown, whileAlive(context, std::move(done)));
}

void PictureDecodeQueue::decode(const QByteArray& bytes, const QSize& shown, Done done)
{
    enqueue([bytes, shown] { return PictureDecoder::decode(bytes, shown); }, std::move(done));
}

void PictureDecodeQueue::decode(const QByteArray& bytes, const QSize& shown, const QObject* context, Done done)
{
    decode(bytes, shown, whileAlive(context, std::move(done)));
}

void PictureDecodeQueue::isPicture(const QByteArray& bytes, std::function<void(bool)> done)
{
    // A null image stands for a refusal, any other for a picture: its pixels are not kept.
    enqueue([bytes] { return PictureDecoder::isPicture(bytes) ? QImage(1, 1, QImage::Format_RGB32) : QImage(); },
            [done = std::move(done)](const QImage& picture) { done(!picture.isNull()); });
}
