#include "foundation/PngChunks.h"
#include "catalogue/TestPicture.h"
#include "foundation/PictureDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

PngChunks::Walk walkOf(const std::string& png)
{
    QByteArray bytes = QByteArray::fromStdString(png);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const PngChunks::Walk walk = PngChunks::walk(buffer);
    EXPECT_EQ(buffer.pos(), 0);
    return walk;
}

// The PNG cut inside the first chunk of the type, at the given byte of it (its length's first).
std::string cutInside(const std::string& png, const char* type, size_t at)
{
    return png.substr(0, png.find(type) - 4 + at);
}

} // namespace

// Every chunk of a PNG is counted, those after its image data too: libpng reads each one's head,
// data and check sum at every decode. A PNG of more than any picture has is refused, however its
// chunks are split: empty image data chunks, text or chunks of a type no reader knows after the
// image data, or its image data in many chunks. What is within the bound is taken; what is
// refused is a valid picture all the same, refused for its chunks alone.
TEST(PngChunks, CountsEveryChunkOfTheFile)
{
    using P = ProbePictures;
    using O = PngChunks::Outcome;
    const std::string png = UniformPng::bytes(64, 64, 8, UniformPng::Rgb);
    const std::string noise = *P::forMode("idat-1")->body;
    // The chunks of each PNG that count beside those added: all but its end chunk.
    const int after = PngChunks::kMaxChunks - walkOf(png).chunks;
    const int imageDataChunks = PngChunks::kMaxChunks - (walkOf(noise).chunks - 1);
    const std::string emptyImageData = UniformPng::chunk("IDAT", std::string());
    const std::string unknown = UniformPng::chunk("prVt", "x");
    struct Case {
        const char* name;
        std::string bytes;
        O outcome;
    };
    const Case cases[] = {
        {"empty image data chunks after the image data, at the bound", P::withChunks(png, after, emptyImageData, true),
         O::Taken},
        {"empty image data chunks after the image data, one over", P::withChunks(png, after + 1, emptyImageData, true),
         O::TooManyChunks},
        {"texts after the image data, at the bound", P::withTexts(png, after, "tEXt", 1, true), O::Taken},
        {"texts after the image data, one over", P::withTexts(png, after + 1, "tEXt", 1, true), O::TooManyChunks},
        {"unknown chunks after the image data, one over", P::withChunks(png, after + 1, unknown, true),
         O::TooManyChunks},
        {"image data in as many chunks as the bound takes", P::withImageDataIn(noise, imageDataChunks), O::Taken},
        {"image data in one chunk more", P::withImageDataIn(noise, imageDataChunks + 1), O::TooManyChunks},
        {"probe's image data in 100,000 chunks", *P::forMode("idat-100000")->body, O::TooManyChunks},
        {"probe's 292,307 empty image data chunks", *P::forMode("empty-idat-292307")->body, O::TooManyChunks},
        {"probe's 100,000 texts after the image data", *P::forMode("text-after-100000")->body, O::TooManyChunks},
        {"probe's 100,000 unknown chunks after the image data", *P::forMode("chunks-after-100000")->body,
         O::TooManyChunks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PngChunks::Walk walk = walkOf(c.bytes);
        EXPECT_EQ(walk.outcome, c.outcome);
        EXPECT_LE(walk.chunks, PngChunks::kMaxChunks + 1);
        const QByteArray bytes = QByteArray::fromStdString(c.bytes);
        EXPECT_EQ(PictureDecoder::decode(bytes, {150, 150}).isNull(), c.outcome != O::Taken);
        EXPECT_FALSE(QImage::fromData(bytes, "PNG").isNull());
    }
}

// A chunk whose bytes end before the length it declares is refused by the walk, kept or not:
// libpng allocates and zeroes the declared length as it reads the chunk (1.86 GB for the probe's
// 4 KB), before it finds the bytes missing. Bytes that end between two chunks are left to the
// reader.
TEST(PngChunks, RefusesAChunkThatRunsPastTheBytes)
{
    using O = PngChunks::Outcome;
    const std::string png = UniformPng::bytes(64, 64, 8, UniformPng::Rgb);
    const std::string texted = ProbePictures::withTexts(png, 1, "tEXt", 100);
    const std::string imageData = png.substr(0, png.find("IEND") - 4);
    struct Case {
        const char* name;
        std::string bytes;
        O outcome;
    };
    const Case cases[] = {
        {"probe's sPLT declaring 1.86 GB", *ProbePictures::forMode("splt")->body, O::ChunkPastEnd},
        {"probe's pCAL declaring 1.86 GB", *ProbePictures::forMode("pcal")->body, O::ChunkPastEnd},
        {"probe's sCAL declaring 1.86 GB", *ProbePictures::forMode("scal")->body, O::ChunkPastEnd},
        {"cut inside a text", cutInside(texted, "tEXt", 8 + 50), O::ChunkPastEnd},
        {"cut inside a text's check sum", cutInside(texted, "tEXt", 8 + 108 + 2), O::ChunkPastEnd},
        {"cut inside the image data", cutInside(png, "IDAT", 8 + 4), O::ChunkPastEnd},
        {"cut inside a chunk's head", cutInside(png, "IEND", 6), O::ChunkPastEnd},
        {"cut between two chunks", imageData, O::Taken},
        {"whole", png, O::Taken},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walkOf(c.bytes).outcome, c.outcome);
        if (c.outcome == O::Taken)
            continue;
        const QByteArray bytes = QByteArray::fromStdString(c.bytes);
        EXPECT_TRUE(PictureDecoder::decode(bytes).isNull());
        QFile file(dir.filePath("kept.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_FALSE(PictureDecoder::isPictureFile(file.fileName()));
        EXPECT_FALSE(file.exists());
    }
}
