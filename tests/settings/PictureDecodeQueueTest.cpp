#include "settings/PictureDecodeQueue.h"
#include "catalogue/TestPicture.h"
#include "foundation/PictureDecodeSlots.h"
#include "foundation/PictureDecoder.h"
#include "platform/MainThread.h"
#include "support/ProcessEvents.h"

#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The main thread's pictures are decoded off it, in the slots and the budget every decode
// shares: while every slot is taken the main thread goes on, and the pictures come to it once
// the slots free. A picture whose view is gone is not handed over.
TEST(PictureDecodeQueue, DecodesOffTheMainThreadWithinTheSlots)
{
    PictureDecodeSlots& decodes = PictureDecodeSlots::shared();
    ASSERT_EQ(decodes.busy(), 0);
    QTemporaryDir dir;
    QFile kept(dir.filePath("kept.png"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(pngBytes(64));
    kept.close();

    struct Told {
        QSize size;
        bool onMain = false;
    };
    std::vector<Told> told;
    const auto note = [&](const QImage& image) { told.push_back({image.size(), platform::isMainThread()}); };
    auto gone = std::make_unique<QObject>();
    QObject shown;
    {
        // Every slot taken, as by as many decodes under way.
        std::vector<std::unique_ptr<PictureDecodeSlots::Held>> held;
        for (int i = 0; i < decodes.count(); ++i)
            held.push_back(std::make_unique<PictureDecodeSlots::Held>(decodes));
        PictureDecodeQueue::decodeFile(kept.fileName(), {32, 32}, &shown, note);
        PictureDecodeQueue::decode(pngBytes(16), {}, gone.get(), note);
        PictureDecodeQueue::decode(QByteArray("<html>busy</html>"), {}, &shown, note);
        ASSERT_TRUE(processEventsUntil([&] { return decodes.waiting() > 0; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(told.empty()) << "nothing decodes while every slot is taken";
        gone.reset();
    }
    ASSERT_TRUE(processEventsUntil([&] { return told.size() == 2; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(told.size(), 2u) << "the picture of a view that is gone is not handed over";
    // Two decode at once: the refused one may come first.
    const bool keptFirst = !told[0].size.isEmpty();
    EXPECT_EQ(told[keptFirst ? 0 : 1].size, QSize(32, 32));
    EXPECT_TRUE(told[keptFirst ? 1 : 0].size.isEmpty()) << "no picture: a null image";
    EXPECT_TRUE(told[0].onMain && told[1].onMain);

    bool picture = false;
    bool answered = false;
    PictureDecodeQueue::isPicture(pngBytes(8), [&](bool is) {
        picture = is;
        answered = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return answered; }));
    EXPECT_TRUE(picture);
    EXPECT_EQ(decodes.busy(), 0);
}
