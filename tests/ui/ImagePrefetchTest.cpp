#include "platform/AppThreads.h"
#include "ui/Image.h"
#include "ui/ImagePrefetch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage solid(Qt::GlobalColor color, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ImagePrefetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        images = dir.filePath(QStringLiteral("images"));
        ASSERT_TRUE(QDir().mkpath(images));
        list = dir.filePath(QStringLiteral("firstScreenImages.txt"));
        ASSERT_TRUE(solid(Qt::red, 8, 6).save(images + QStringLiteral("/a.png")));
        ASSERT_TRUE(solid(Qt::blue, 20, 10).save(images + QStringLiteral("/b@2x.png")));
        ui::Image::setSearchPaths({images});
    }

    void TearDown() override
    {
        ui::ImagePrefetch::keep();
        platform::AppThreads::joinAll();
        ui::Image::setSearchPaths({});
    }

    QTemporaryDir dir;
    QString images;
    QString list;
};

} // namespace

// The images listed are decoded on the thread: once it is done they are there even with their
// files gone. Lines that could leave the folder, are too long or are not text are skipped, and the
// names asked for until keep() make the next list.
TEST_F(ImagePrefetchTest, TheListedImagesAreDecodedAheadAndTheNamesAskedForMakeTheNextList)
{
    writeFile(list, "a.png\nb.png\n../a.png\n/etc/passwd\n" + QByteArray(300, 'x') + "\n\xff\xfe\x00\x01\n");
    ui::ImagePrefetch::start({images}, list);
    platform::AppThreads::joinAll();
    ASSERT_TRUE(QFile::remove(images + QStringLiteral("/a.png")));
    ASSERT_TRUE(QFile::remove(images + QStringLiteral("/b@2x.png")));

    const QImage a = ui::Image::named(QStringLiteral("a.png"));
    EXPECT_EQ(a.size(), QSize(8, 6));
    EXPECT_EQ(a.pixel(0, 0), qRgb(255, 0, 0));
    const QImage b = ui::Image::named(QStringLiteral("b.png"));
    EXPECT_EQ(b.size(), QSize(20, 10));
    EXPECT_EQ(b.devicePixelRatio(), 2.0);
    EXPECT_TRUE(ui::Image::named(QStringLiteral("c.png")).isNull());

    ui::ImagePrefetch::keep();
    platform::AppThreads::joinAll();
    EXPECT_EQ(readFile(list), QByteArray("a.png\nb.png\nc.png\n"));

    // An unchanged list is left as it is; a broken or missing one only means nothing is decoded
    // ahead.
    ui::Image::clearCache();
    ui::ImagePrefetch::start({images}, list);
    ui::Image::named(QStringLiteral("a.png"));
    ui::Image::named(QStringLiteral("b.png"));
    ui::Image::named(QStringLiteral("c.png"));
    ui::ImagePrefetch::keep();
    platform::AppThreads::joinAll();
    EXPECT_EQ(readFile(list), QByteArray("a.png\nb.png\nc.png\n"));
}

// Whether the thread got to a name first or the screen asked for it first, the screen gets the
// same picture, and what was decoded ahead and never asked for is not handed out after keep().
TEST_F(ImagePrefetchTest, AScreenGetsTheSamePictureWhoeverDecodesItFirst)
{
    writeFile(list, "b.png\na.png\n");
    for (int round = 0; round < 20; ++round) {
        ui::Image::clearCache();
        ui::ImagePrefetch::start({images}, list);
        const QImage a = ui::Image::named(QStringLiteral("a.png"));
        ASSERT_EQ(a.size(), QSize(8, 6));
        ASSERT_EQ(a.pixel(7, 5), qRgb(255, 0, 0));
        ASSERT_EQ(a.format(), QImage::Format_RGB32);
        ui::ImagePrefetch::keep();
        QImage left;
        EXPECT_FALSE(ui::ImagePrefetch::take({images}, QStringLiteral("b.png"), &left));
        platform::AppThreads::joinAll();
        EXPECT_EQ(readFile(list), QByteArray("a.png\n"));
        writeFile(list, "b.png\na.png\n");
    }
}
