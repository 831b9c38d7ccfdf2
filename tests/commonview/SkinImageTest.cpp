/*
 * Tests how an image is found and coloured for the current skin, and the pixel helpers that go
 * with it. A lookup takes the skin's own variant if there is one, else it tints the plain image
 * with the skin's colour for the given type and keeps the result as a file under the skin's name
 * for the next call. The fixture writes two skins and a six-pixel icon into a private bundle, and
 * the tests compare returned images with kept files. Pixels are compared in premultiplied form,
 * since tinting works on the stored bytes. The last tests need no skin and cover scaling,
 * cropping, compositing and drawing views.
 */
#include "SkinFixture.h"

#include "commonview/UIImageSkinManager.h"
#include "foundation/GraphicTool.h"
#include "foundation/UIColorColorEx.h"
#include "support/OpenWatch.h"
#include "ui/View.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Red is its strongest channel, so a tinted grey can be recognised by having more red than blue.
const QString kTint = QStringLiteral("#F06EA0");

// The stored (premultiplied) bytes of a pixel.
QRgb rawPixel(const QImage& image, int x, int y)
{
    // Reading the scan line keeps the bytes as stored. QImage::pixel would undo the
    // premultiplication and turn 0x80404040 into channels of about 0x80.
    const QImage p = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return reinterpret_cast<const QRgb*>(p.constScanLine(y))[x];
}

// Writes the values row by row without any conversion. The list must hold w * h values, as its end
// is not checked.
QImage premultiplied(int w, int h, std::initializer_list<QRgb> raw)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    auto it = raw.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = *it++;
    return image;
}

class SkinImages : public SkinFixture {
protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        // Both skins name a tint for the bar, so a plain result under the blue skin cannot come
        // from a missing colour. The pink skin adds the odd cases: an empty main colour and a
        // button colour that is no colour.
        writeBundleSkins({
            {QStringLiteral("a"), skin(kBlue, {{"skinhead", "blue_"}, {"barcolor", kTint}})},
            {QStringLiteral("b"),
             skin(kPink,
                  {{"skinhead", "pink_"},
                   {"barcolor", kTint},
                   {"maincolor", ""},
                   {"buttoncolor", "nonsense"},
                   {"nowplayloadcolor", kTint},
                   {"tabbarbgcolor", kTint},
                   {"bartextcolor", kTint}})},
        });
        useSkin(kPink);
        // Transparent, opaque white, opaque black, the 750 sum, half-transparent grey, opaque mid grey.
        m_icon = premultiplied(3, 2, {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFFFAFAFA, 0x80404040, 0xFF808080});
        saveBundleImage(QStringLiteral("icon.png"), m_icon);
    }

    void useSkin(const QString& name) { writeConfig(documentsFile(QStringLiteral("skinconfig.plist")), name); }

    void saveBundleImage(const QString& name, const QImage& image) const
    {
        ASSERT_TRUE(image.save(bundleFile(QStringLiteral("images/") + name)));
    }

    // Points into the pink skin's folder, the skin that SetUp selects.
    QString keptFile(const QString& name) const
    {
        return documentsFile(QStringLiteral("SkinImage/") + kPink + u'/' + name);
    }

    // Lists folders as well as files, so an empty result means that not even a skin's folder was
    // made.
    QStringList keptFiles() const
    {
        return QDir(documentsFile(QStringLiteral("SkinImage")))
            .entryList(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    }

    QImage m_icon;
};

// Both sides are brought to one format first, because an image loaded from a file may be stored
// differently from one made in memory. Two null images count as equal.
bool samePixels(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        == b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(SkinImages, DefaultSkinAlwaysGivesThePlainImage)
{
    // The variant is 1 x 1 and the icon 3 x 2, so picking up the blue skin's variant by mistake
    // would show.
    saveBundleImage(QStringLiteral("blue_icon.png"), QImage(1, 1, QImage::Format_ARGB32));
    useSkin(kBlue);
    for (int type = 0; type <= 7; ++type)
        EXPECT_TRUE(samePixels(UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), type), m_icon)) << type;
    EXPECT_TRUE(keptFiles().isEmpty());
}

TEST_F(SkinImages, SkinsOwnVariantWinsForEveryType)
{
    QImage own(2, 2, QImage::Format_ARGB32);
    own.fill(Qt::green);
    saveBundleImage(QStringLiteral("pink_icon.png"), own);
    // Includes types that have no tint, so the variant has to be looked for before the type is
    // considered.
    for (int type = -1; type <= 7; ++type)
        EXPECT_TRUE(samePixels(UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), type), own)) << type;
}

TEST_F(SkinImages, UntintedTypesAndEmptyColoursGiveThePlainImage)
{
    for (int type : {-1, 0, 7, 100})
        EXPECT_TRUE(samePixels(UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), type), m_icon)) << type;
    // This type does have a colour entry in the skin, but an empty one, which must count as no
    // tint and not as black.
    EXPECT_TRUE(
        samePixels(UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), UIImageSkinManager::MainColor), m_icon));
    EXPECT_TRUE(QDir(documentsFile(QStringLiteral("SkinImage/") + kPink)).isEmpty());
}

TEST_F(SkinImages, TintedPixels)
{
    const QImage tinted = UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), UIImageSkinManager::BarColor);
    ASSERT_EQ(tinted.size(), QSize(3, 2));
    EXPECT_EQ(rawPixel(tinted, 0, 0), 0x00000000u);
    EXPECT_EQ(rawPixel(tinted, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(rawPixel(tinted, 2, 0), 0xFF000000u);
    // A channel sum of 750 makes the pixel fully transparent, while pure white, with a sum of 765,
    // stays white.
    EXPECT_EQ(rawPixel(tinted, 0, 1), 0x00000000u); // 250 + 250 + 250

    float h = 0, s = 0, l = 0;
    GraphicTool::rgb2HSL(UIColorColorEx::RGBWithString(kTint), &h, &s, &l);
    // The curve depends on the tint's lightness alone, so one value serves for all pixels of the
    // image.
    const float curve = GraphicTool::calPowl(l);
    // Half-transparent grey: lightness of its stored bytes, the skin's hue; it keeps its alpha
    // and stays a valid premultiplied colour.
    const QRgb half = rawPixel(tinted, 1, 1);
    EXPECT_EQ(qAlpha(half), 0x80);
    const quint32 merged = GraphicTool::calMergeColor(0x80404040, curve, h, s, l);
    // calMergeColor returns red in the lowest byte, the reverse of QRgb, so the channels are taken
    // from the other end. Each is capped at the alpha of 0x80, because a premultiplied channel
    // above its alpha is no valid colour.
    EXPECT_EQ(qRed(half), std::min(int(merged & 0xFF), 0x80));
    EXPECT_EQ(qGreen(half), std::min(int((merged >> 8) & 0xFF), 0x80));
    EXPECT_EQ(qBlue(half), std::min(int((merged >> 16) & 0xFF), 0x80));

    const QRgb mid = rawPixel(tinted, 2, 1);
    const quint32 opaque = GraphicTool::calMergeColor(0xFF808080, curve, h, s, l);
    // At full alpha the cap can never bite, so the merged channels are expected unchanged.
    EXPECT_EQ(mid, qRgba(opaque & 0xFF, (opaque >> 8) & 0xFF, (opaque >> 16) & 0xFF, 0xFF));
    EXPECT_GT(qRed(mid), qBlue(mid)); // pink, not grey
}

TEST_F(SkinImages, TintedPixelsStayValidPremultipliedColours)
{
    QImage noise(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed gives the same noise on each run, so a failing pixel can be found again.
    QRandomGenerator random(7);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int a = random.bounded(256);
            // Each channel is drawn from 0 to a, which makes the input valid premultiplied colour;
            // a channel above its alpha in the result can then only come from the tinting.
            reinterpret_cast<QRgb*>(noise.scanLine(y))[x] =
                qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a);
        }
    }
    saveBundleImage(QStringLiteral("noise.png"), noise);
    for (const QString& color : {kTint, QStringLiteral("#00FF00"), QStringLiteral("#FFFF80")}) {
        const QImage tinted = UIImageSkinManager::ImageWithName(QStringLiteral("noise.png"), color);
        const QImage raw = tinted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(raw.format(), tinted.format()); // nothing was clamped by a conversion
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb p = reinterpret_cast<const QRgb*>(raw.constScanLine(y))[x];
                ASSERT_LE(std::max({qRed(p), qGreen(p), qBlue(p)}), qAlpha(p)) << x << "," << y;
            }
        }
        // The kept file's name does not contain the colour. Left in place, the first colour's
        // result would be returned for the next colour and the loop would test only one.
        QFile::remove(keptFile(QStringLiteral("noise.png")));
    }
}

TEST_F(SkinImages, ColourThatDoesNotParseTintsWithBlack)
{
    const QImage tinted = UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), UIImageSkinManager::ButtonColor);
    float l = 0;
    GraphicTool::rgb2HSL(rawPixel(tinted, 2, 1), nullptr, nullptr, &l);
    float before = 0;
    // The lightness of the untouched mid grey, the same pixel that is read at (2,1) above.
    GraphicTool::rgb2HSL(0x808080, nullptr, nullptr, &before);
    EXPECT_NEAR(l, before - 31.27, 0.5);
    // Black has no hue to give, so grey stays grey and only gets darker.
    EXPECT_EQ(qRed(rawPixel(tinted, 2, 1)), qBlue(rawPixel(tinted, 2, 1)));
}

TEST_F(SkinImages, TintedImageIsKeptAndReusedWhileCurrent)
{
    const QImage first = UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), UIImageSkinManager::BarColor);
    ASSERT_TRUE(QFile::exists(keptFile(QStringLiteral("icon.png"))));
    EXPECT_TRUE(samePixels(QImage(keptFile(QStringLiteral("icon.png"))), first));

    // Stands in for the kept file. If it comes back, the file was reused; if the first image comes
    // back, the icon was tinted again.
    QImage marker(1, 1, QImage::Format_ARGB32);
    marker.fill(Qt::red);
    // The first time lies exactly on the limit and still counts as current; one second earlier
    // does not.
    const struct {
        QDateTime modified;
        bool reused;
    } cases[] = {
        {QDateTime(QDate(2012, 8, 29), QTime(0, 0), Qt::LocalTime), true},
        {QDateTime(QDate(2012, 8, 28), QTime(23, 59, 59), Qt::LocalTime), false},
        {QDateTime::currentDateTime(), true},
    };
    for (const auto& c : cases) {
        const QString path = keptFile(QStringLiteral("icon.png"));
        QFile::remove(path);
        ASSERT_TRUE(marker.save(path, "PNG"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The time is set through a second opening, after the image has been written, since
        // writing would move it to the present.
        ASSERT_TRUE(file.setFileTime(c.modified, QFileDevice::FileModificationTime));
        file.close();
        const QImage image = UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), UIImageSkinManager::BarColor);
        EXPECT_EQ(samePixels(image, marker), c.reused) << c.modified.toString().toStdString();
        EXPECT_EQ(samePixels(image, first), !c.reused);
        // Tinting again must also replace the outdated file, not just return a new image.
        EXPECT_EQ(samePixels(QImage(path), first), !c.reused);
    }

    // A kept file that no longer decodes is made again.
    QFile broken(keptFile(QStringLiteral("icon.png")));
    // Writing makes the file new, so it passes the check of its age and only the failed decoding
    // can cause the new tint.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a png");
    broken.close();
    EXPECT_TRUE(
        samePixels(UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), UIImageSkinManager::BarColor), first));
}

// A FIFO that a writer holds open and feeds at a kept tinted file's path is neither opened nor
// waited on: the image is tinted anew and kept in its place. Read, it would never end while the
// writer holds it.
TEST_F(SkinImages, AFifoAtAKeptFilesPathIsNotReadAndIsReplaced)
{
    // Gives the image to compare with, and makes the skin's folder in which the FIFO is then
    // created.
    const QImage first = UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), UIImageSkinManager::BarColor);
    const QString path = keptFile(QStringLiteral("icon.png"));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    // Opened for both reading and writing, so that the open itself does not wait for a partner and
    // the FIFO has a writer for as long as this descriptor lives.
    const int writer = ::open(name.constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_GT(::write(writer, "\x89PNG", 4), 0);
    // Starts after the test's own open, which would otherwise be counted.
    OpenWatch watch(path);
    // Runs on another thread, so that a read that hangs becomes a failed check after ten seconds
    // and does not stop the whole run.
    std::future<QImage> read = std::async(std::launch::async, [] {
        return UIImageSkinManager::imageNamed(QStringLiteral("icon.png"), UIImageSkinManager::BarColor);
    });
    const bool ended = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    ::close(writer); // ends a read that waits on it
    EXPECT_TRUE(ended) << "the read waits on the FIFO";
    EXPECT_TRUE(samePixels(read.get(), first));
    EXPECT_EQ(watch.opens(), 0) << "the FIFO was opened";
    // A regular file has taken the FIFO's place.
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(samePixels(QImage(path), first));
}

TEST_F(SkinImages, DoubleResolutionImageTintsAtItsPixelSize)
{
    QImage big(8, 6, QImage::Format_ARGB32);
    big.fill(QColor(0x80, 0x80, 0x80));
    saveBundleImage(QStringLiteral("big@2x.png"), big);
    const QImage plain = UIImageSkinManager::ImageWithName(QStringLiteral("big.png"));
    // The file is found by its name without @2x and loaded at ratio 2, so 8 x 6 pixels count as 4
    // x 3 points.
    EXPECT_EQ(plain.deviceIndependentSize(), QSizeF(4, 3));
    const QImage tinted = UIImageSkinManager::imageNamed(QStringLiteral("big.png"), UIImageSkinManager::TabBarBgColor);
    // Tinting drops the ratio: the pixels stay 8 x 6 but now count as 8 x 6 points, twice the
    // plain image's size in each direction.
    EXPECT_EQ(tinted.devicePixelRatio(), 1.0);
    EXPECT_EQ(tinted.deviceIndependentSize(), QSizeF(8, 6));
}

TEST_F(SkinImages, NamesNeverLeaveTheirFolders)
{
    // Puts a real image right beside the images folder, so a null result below means that the path
    // was refused and not that the file is missing.
    saveBundleImage(QStringLiteral("../outside.png"), m_icon);
    QDir(bundleFile(QStringLiteral("images"))).mkpath(QStringLiteral("sub"));
    saveBundleImage(QStringLiteral("sub/inner.png"), m_icon);

    EXPECT_TRUE(UIImageSkinManager::imageNamed(QStringLiteral("../outside.png"), 1).isNull());
    EXPECT_TRUE(UIImageSkinManager::ImageWithName(QStringLiteral("/etc/passwd"), kTint).isNull());
    // A name with a folder is found in the bundle and tinted, but not kept under the skin.
    EXPECT_FALSE(UIImageSkinManager::imageNamed(QStringLiteral("sub/inner.png"), 1).isNull());
    EXPECT_TRUE(QDir(documentsFile(QStringLiteral("SkinImage/") + kPink)).isEmpty());

    // A prefix from the skin file that climbs out of the images folder finds nothing there.
    writeBundleSkins({{QStringLiteral("a"), skin(kPink, {{"skinhead", "../"}})}});
    // Skins have been read by the lookups above, so the rewritten skin file takes effect only
    // after a reset.
    SkinManager::reset();
    // Prefix and name join to ../outside.png, which exists, while the images folder has no
    // outside.png to fall back on. Both ways must give nothing.
    EXPECT_TRUE(samePixels(UIImageSkinManager::imageNamed(QStringLiteral("outside.png"), 0), QImage()));
}

TEST_F(SkinImages, NoImageGivesNothingAndKeepsNothing)
{
    EXPECT_TRUE(UIImageSkinManager::imageNamed(QStringLiteral("missing.png"), 1).isNull());
    EXPECT_FALSE(QFile::exists(keptFile(QStringLiteral("missing.png"))));
}

TEST_F(SkinImages, PixelBuffersHoldArgbBytes)
{
    const QImage image = premultiplied(2, 1, {0x80402010, 0xFF0A0B0C});
    const QByteArray bytes = UIImageSkinManager::getImageARGBData(image);
    // Alpha comes first, then red, green and blue, whatever the byte order of the machine; the
    // channels stay premultiplied.
    EXPECT_EQ(bytes, QByteArray::fromHex("80402010ff0a0b0c"));
    EXPECT_TRUE(samePixels(UIImageSkinManager::createImageByARGBData(bytes, 2, 1), image));

    EXPECT_TRUE(UIImageSkinManager::getImageARGBData(QImage()).isNull());
    EXPECT_TRUE(UIImageSkinManager::createImageByARGBData(bytes, 0, 1).isNull());
    // Four pixels need 16 bytes and only 8 are given.
    EXPECT_TRUE(UIImageSkinManager::createImageByARGBData(bytes, 2, 2).isNull()); // too few
}

} // namespace

namespace {

TEST(SkinImageHelpers, ScaleCropAndComposite)
{
    QImage red(4, 2, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QImage blue(6, 3, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);

    EXPECT_EQ(UIImageSkinManager::scaleImage(red, 2.5).size(), QSize(10, 5));
    EXPECT_EQ(UIImageSkinManager::reSizeImage(red, QSize(3, 3)).size(), QSize(3, 3));

    // The result has the rectangle's size of 6 x 4, and drawing starts at (2,1) inside it, so the
    // corner at (0,0) stays empty.
    const QImage placed = UIImageSkinManager::reRectImage(red, QRect(2, 1, 6, 4));
    ASSERT_EQ(placed.size(), QSize(6, 4));
    EXPECT_EQ(placed.pixelColor(0, 0).alpha(), 0); // the image lands at the rectangle's origin
    EXPECT_EQ(placed.pixelColor(3, 2), QColor(Qt::red));

    QImage halfRed(4, 2, QImage::Format_ARGB32);
    halfRed.fill(QColor(255, 0, 0, 128));
    const QImage both = UIImageSkinManager::addImage(halfRed, blue);
    ASSERT_EQ(both.size(), QSize(6, 3));
    // The result has the second image's size, and (5,2) lies outside the first one's 4 x 2. Red
    // found there shows that the first image is stretched to fit; at half alpha both colours come
    // to about 128.
    EXPECT_GT(both.pixelColor(5, 2).red(), 100);
    EXPECT_GT(both.pixelColor(5, 2).blue(), 100);

    QImage quarters(4, 4, QImage::Format_ARGB32_Premultiplied);
    quarters.fill(Qt::white);
    quarters.setPixelColor(3, 3, Qt::black);
    const QImage sub = UIImageSkinManager::getSubImage(quarters, QRect(2, 2, 2, 2));
    EXPECT_EQ(sub.size(), QSize(2, 2));
    // (3,3) in the source is (1,1) in a cut that starts at (2,2).
    EXPECT_EQ(sub.pixelColor(1, 1), QColor(Qt::black));

    QImage retina(4, 2, QImage::Format_ARGB32_Premultiplied);
    retina.fill(Qt::red);
    retina.setDevicePixelRatio(2);
    const QByteArray pixels = UIImageSkinManager::RequestImagePixelData(retina);
    // The buffer is sized by pixels, 4 x 2 at 4 bytes each, although only 2 x 1 of them are drawn.
    // The third pixel of the first row, at byte 8, therefore stays zero.
    EXPECT_EQ(pixels.size(), 4 * 2 * 4);
    EXPECT_EQ(pixels.left(4), QByteArray::fromHex("ffff0000"));
    EXPECT_EQ(pixels.mid(4 * 2, 4), QByteArray(4, 0)); // drawn at its point size, 2 x 1
}

TEST(SkinImageHelpers, ViewImageTruncatesTheOrigin)
{
    auto view = std::make_unique<ui::View>(QRectF(0, 0, 20, 20));
    view->setBackgroundColor(Qt::white);
    auto* dot = new ui::View(QRectF(10, 10, 1, 1));
    dot->setBackgroundColor(Qt::black);
    view->addSubview(dot);
    const QImage image = UIImageSkinManager::screenImage(view.get(), QRectF(5.9, 5.9, 8, 8));
    ASSERT_EQ(image.size(), QSize(8, 8));
    // The origin 5.9 is cut down to 5, so the dot at 10 lands at 10 - 5 = 5. Rounding to 6 would
    // put it at 4.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(UIImageSkinManager::WindowsImage(view.get(), QRectF(5.9, 5.9, 8, 8)), image);
}

} // namespace
