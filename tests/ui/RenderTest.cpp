#include "UiFixture.h"

#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextLayout>

#include <functional>
#include <thread>

using ui::Renderer;
using ui::View;

namespace {

QImage solid(const QColor& color, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Pixels that differ from the background colour inside a rectangle of the image.
int inkIn(const QImage& image, const QRect& rect, QRgb background)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += image.pixel(x, y) != background;
    return ink;
}

class RenderTest : public UiFixture {};

TEST_F(RenderTest, BackgroundsAlphaAndClippingShowInThePixels)
{
    View canvas(QRectF(0, 0, 100, 100));
    canvas.setBackgroundColor(Qt::white);
    auto* half = new View(QRectF(0, 0, 50, 50));
    half->setAlpha(0.5);
    auto* black = new View(QRectF(0, 0, 50, 50));
    black->setBackgroundColor(Qt::black);
    black->setAlpha(0.5); // 0.25 in all
    half->addSubview(black);
    auto* clipper = new View(QRectF(50, 50, 20, 20));
    clipper->setClipsToBounds(true);
    auto* red = new View(QRectF(0, 0, 40, 40)); // overhangs by 20
    red->setBackgroundColor(Qt::red);
    clipper->addSubview(red);
    auto* hidden = new View(QRectF(0, 60, 40, 40));
    hidden->setBackgroundColor(Qt::blue);
    hidden->setHidden(true);
    canvas.addSubview(half);
    canvas.addSubview(clipper);
    canvas.addSubview(hidden);

    const QImage image = Renderer::render(&canvas);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_NEAR(qRed(image.pixel(10, 10)), 191, 2);
    EXPECT_EQ(image.pixel(60, 60), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(80, 80), qRgb(255, 255, 255)); // clipped away
    EXPECT_EQ(image.pixel(10, 80), qRgb(255, 255, 255)); // hidden

    // At scale 2 the same picture has twice the pixels.
    EXPECT_EQ(Renderer::render(&canvas, 2.0).pixel(121, 121), qRgb(255, 0, 0));
}

TEST_F(RenderTest, ChineseTextRendersInTheCjkFamily)
{
    const QFont font = ui::Font::named(QStringLiteral("STHeitiSC-Light"), 20);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_LE(font.weight(), QFont::Normal);

    auto* label = new ui::Label(QRectF(10, 10, 300, 40));
    label->setFont(font);
    label->setText(QStringLiteral("经典蓝色 音乐"));
    label->setTextColor(Qt::black);
    root()->addSubview(label);
    const QImage image = window->renderImage();
    const int ink = inkIn(image, QRect(10, 10, 300, 40), qRgb(255, 255, 255));
    EXPECT_GT(ink, 200);

    // Every glyph is drawn: no empty boxes stand in for missing characters.
    const QFontMetricsF metrics(font);
    for (QChar c : QStringLiteral("经典蓝色音乐"))
        EXPECT_TRUE(metrics.inFont(c)) << QString(c).toStdString();

    // One line is cut with an ellipsis rather than run past the edge.
    label->setText(QString(40, QChar(0x97F3)));
    const QImage cut = window->renderImage();
    EXPECT_EQ(inkIn(cut, QRect(311, 10, 60, 40), qRgb(255, 255, 255)), 0);
}

// Letters of a script the screen's family lacks are drawn from a font that has them, at every
// font the screens name: a song's title in any script shows no empty boxes.
TEST_F(RenderTest, LettersTheFamilyLacksComeFromAFontThatHasThem)
{
    struct Script {
        QFontDatabase::WritingSystem system;
        QString text;
    };
    const Script scripts[] = {
        {QFontDatabase::Hebrew, QStringLiteral("\u05e9\u05dc\u05d5\u05dd")},
        {QFontDatabase::Arabic, QStringLiteral("\u0645\u0631\u062d\u0628\u0627")},
        {QFontDatabase::Cyrillic, QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442")},
        {QFontDatabase::Greek, QStringLiteral("\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1")},
        {QFontDatabase::Korean, QStringLiteral("\ud55c\uad6d\uc5b4")},
        {QFontDatabase::Latin, QStringLiteral("\u00dcn\u00efc\u00f6d\u00e9")},
    };
    const QFont fonts[] = {ui::Font::named(QStringLiteral("STHeitiSC-Light"), 16), ui::Font::systemFont(16),
                           ui::Font::boldSystemFont(16)};
    for (const Script& script : scripts) {
        // A system without any font of the script draws boxes whatever the application does.
        if (QFontDatabase::families(script.system).isEmpty())
            continue;
        for (const QFont& font : fonts) {
            QTextLayout layout(script.text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            int missing = 0;
            for (const QGlyphRun& run : layout.glyphRuns())
                for (const quint32 glyph : run.glyphIndexes())
                    missing += glyph == 0;
            EXPECT_EQ(missing, 0) << script.text.toStdString() << " in " << font.toString().toStdString();
        }
    }
}

TEST_F(RenderTest, LabelsCutTheirTextAsTheirLineBreakModeSays)
{
    ui::Label label(QRectF(0, 0, 100, 60));
    const QFontMetricsF metrics(label.font());
    const QString text = QStringLiteral("一二三四五六七八九十").repeated(3);
    using Mode = ui::Label::LineBreakMode;

    // One line: the "…" at the end (the default), in the middle or at the head; clipping keeps it all.
    label.setText(text);
    EXPECT_EQ(label.lineBreakMode(), Mode::TruncateTail);
    EXPECT_EQ(label.displayText(100), metrics.elidedText(text, Qt::ElideRight, 100));
    label.setLineBreakMode(Mode::TruncateMiddle);
    EXPECT_EQ(label.displayText(100), metrics.elidedText(text, Qt::ElideMiddle, 100));
    label.setLineBreakMode(Mode::TruncateHead);
    EXPECT_TRUE(label.displayText(100).startsWith(QChar(0x2026)));
    label.setLineBreakMode(Mode::Clip);
    EXPECT_EQ(label.displayText(100), text);

    // Two lines: the second ends in "…" when more text follows; hard breaks end lines.
    label.setNumberOfLines(2);
    label.setLineBreakMode(Mode::TruncateTail);
    const QStringList lines = label.displayText(100).split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(text.startsWith(lines[0]));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(lines[1]), 100);
    label.setText(QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(label.displayText(100), QStringLiteral("第一行\n第二行"));
    label.setLineBreakMode(Mode::WordWrap);
    label.setText(text);
    EXPECT_EQ(label.displayText(100), text) << "wrapping modes leave the cut to the box";
}

// A label lower than its font's line: the tails of "y" and "g" hang below its frame, in the window
// as in a render of the view alone, while the text still stops at the label's width.
TEST_F(RenderTest, LettersBelowTheLineAreNotCut)
{
    auto* row = new View(QRectF(0, 0, 300, 60));
    row->setBackgroundColor(Qt::white);
    auto* title = new ui::Label(QRectF(10, 20, 120, 11));
    title->setFont(ui::Font::systemFont(15));
    title->setText(QStringLiteral("City Lights gggggggggggggggggggg"));
    row->addSubview(title);
    root()->addSubview(row);
    const QRgb white = qRgb(255, 255, 255);
    for (const QImage& image : {Renderer::render(row), window->renderImage()}) {
        EXPECT_GT(inkIn(image, QRect(10, 31, 120, 8), white), 10) << "the tails below the frame show";
        EXPECT_EQ(inkIn(image, QRect(131, 15, 160, 30), white), 0) << "nothing past the label's width";
    }
}

TEST_F(RenderTest, ButtonsDrawTheImageOfTheirState)
{
    auto* button = new ui::Button(QRectF(0, 0, 40, 40));
    button->setBackgroundImage(solid(Qt::green, 4, 4));
    button->setBackgroundImage(solid(Qt::blue, 4, 4), ui::Control::Selected);
    root()->addSubview(button);
    EXPECT_EQ(window->renderImage().pixel(20, 20), qRgb(0, 255, 0));
    button->setSelected(true);
    EXPECT_EQ(window->renderImage().pixel(20, 20), qRgb(0, 0, 255));
    // Highlighted while selected has no image of its own: the normal one serves.
    button->setHighlighted(true);
    EXPECT_EQ(button->currentBackgroundImage().pixel(0, 0), QColor(Qt::green).rgba());
    EXPECT_LT(qGreen(window->renderImage().pixel(20, 20)), 255); // darkened while pressed
}

// A state's look given as a source is made once, when the state first shows or is asked for; it
// is the state's own look (a pressed one is not darkened), and one replaced before it was needed
// is never made.
TEST_F(RenderTest, AStateLookGivenAsASourceIsMadeWhenFirstNeeded)
{
    int pressedMade = 0, selectedMade = 0, replacedMade = 0;
    auto* button = new ui::Button(QRectF(0, 0, 40, 40));
    button->setBackgroundImage(solid(Qt::green, 4, 4));
    button->setBackgroundImage([&] { return ++pressedMade, solid(Qt::blue, 4, 4); }, ui::Control::Highlighted);
    button->setImage([&] { return ++selectedMade, solid(Qt::red, 4, 4); }, ui::Control::Selected);
    button->setImage([&] { return ++replacedMade, QImage(); }, ui::Control::Disabled);
    button->setImage(solid(Qt::gray, 4, 4), ui::Control::Disabled);
    root()->addSubview(button);
    EXPECT_EQ(window->renderImage().pixel(20, 20), qRgb(0, 255, 0));
    EXPECT_EQ(pressedMade + selectedMade, 0);

    for (int press = 0; press < 2; ++press) {
        button->setHighlighted(true);
        EXPECT_EQ(window->renderImage().pixel(20, 20), qRgb(0, 0, 255));
        button->setHighlighted(false);
    }
    EXPECT_EQ(pressedMade, 1);
    EXPECT_EQ(selectedMade, 0);
    EXPECT_EQ(button->imageForState(ui::Control::Selected).pixel(0, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(button->imageForState(ui::Control::Disabled).pixel(0, 0), QColor(Qt::gray).rgba());
    EXPECT_EQ(selectedMade, 1);
    EXPECT_EQ(replacedMade, 0);
}

TEST_F(RenderTest, ImagesComeFromTheImageFoldersAndViewsSaveAsPng)
{
    QTemporaryDir dir;
    solid(Qt::red, 8, 6).save(dir.filePath(QStringLiteral("dot.png")));
    solid(Qt::blue, 20, 10).save(dir.filePath(QStringLiteral("wide@2x.png")));
    ui::Image::setSearchPaths({dir.path()});
    EXPECT_EQ(ui::Image::named(QStringLiteral("dot")).size(), QSize(8, 6));
    EXPECT_EQ(ui::Image::named(QStringLiteral("dot.png")).size(), QSize(8, 6));
    EXPECT_EQ(ui::ImageView::pointSize(ui::Image::named(QStringLiteral("wide.png"))), QSizeF(10, 5));
    EXPECT_TRUE(ui::Image::named(QStringLiteral("missing.png")).isNull());
    EXPECT_TRUE(ui::Image::named(QStringLiteral("../dot.png")).isNull());

    auto* view = new ui::ImageView(ui::Image::named(QStringLiteral("dot.png")));
    EXPECT_EQ(view->frame(), QRectF(0, 0, 8, 6));
    view->setFrame(QRectF(0, 0, 40, 40));
    view->setContentMode(ui::ImageView::ContentMode::ScaleAspectFit);
    const QString png = dir.filePath(QStringLiteral("out.png"));
    ASSERT_TRUE(Renderer::savePng(view, png));
    const QImage saved(png);
    EXPECT_EQ(saved.size(), QSize(40, 40));
    EXPECT_EQ(saved.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(saved.pixel(20, 2)), 0); // above the fitted image
    delete view;
    ui::Image::setSearchPaths({});
}

// A narrow gradient, stretched far past the view by aspect fill, looks the same whether the view
// keeps a scaled copy or the painter scales it; a new image replaces the kept copy.
TEST_F(RenderTest, StretchedImagesShowTheSamePixelsAsAPlainScaledDraw)
{
    QImage strip(4, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            strip.setPixel(x, y, qRgb(y * 4, 255 - y * 4, 40));
    struct Case { QSizeF frame; ui::ImageView::ContentMode mode; };
    const Case cases[] = {{{120, 80}, ui::ImageView::ContentMode::ScaleToFill},
                          {{120, 80}, ui::ImageView::ContentMode::ScaleAspectFill},   // 120 x 1920, cut
                          {{1200, 80}, ui::ImageView::ContentMode::ScaleAspectFill}}; // past the kept size
    for (const Case& c : cases) {
        ui::ImageView view(QRectF(QPointF(0, 0), c.frame));
        view.setImage(strip);
        view.setContentMode(c.mode);
        const QImage shown = Renderer::render(&view);

        QImage expected(c.frame.toSize(), shown.format());
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(ui::ImageView::placeImage(QSizeF(strip.size()), QRectF(QPointF(0, 0), c.frame), c.mode), strip);
        painter.end();
        for (const QPoint at : {QPoint(1, 1), QPoint(60, 40), QPoint(100, 78)}) {
            const QRgb a = shown.pixel(at), b = expected.pixel(at);
            EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)), 12)
                << c.frame.width() << "x" << c.frame.height() << " at " << at.x() << "," << at.y();
        }
    }
    ui::ImageView view(QRectF(0, 0, 40, 40));
    view.setImage(strip);
    Renderer::render(&view);
    view.setImage(solid(Qt::blue, 2, 2));
    EXPECT_EQ(Renderer::render(&view).pixel(20, 20), qRgb(0, 0, 255));
}

// Widening an image whose columns are all alike scales one column only; the view shows exactly
// the pixels of the whole image smoothly scaled, whatever its format and alpha, and an image with
// a single unlike pixel is still scaled whole.
TEST_F(RenderTest, AWidenedImageShowsThePixelsOfASmoothScale)
{
    const auto gradient = [](QSize size, QImage::Format format, int alpha) {
        QImage image(size, format);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixelColor(x, y, QColor(y * 255 / size.height(), 255 - y * 200 / size.height(), 40, alpha));
        return image;
    };
    QImage spotted = gradient({16, 100}, QImage::Format_ARGB32_Premultiplied, 255);
    spotted.setPixel(15, 99, qRgb(0, 0, 255));
    struct Case { const char* name; QImage image; QSize shown; };
    const Case cases[] = {
        {"side bar", gradient({16, 100}, QImage::Format_RGB32, 255), {75, 673}},
        {"play bar", gradient({16, 190}, QImage::Format_ARGB32_Premultiplied, 255), {1024, 97}},
        {"flat colour", solid(QColor(20, 30, 40, 128), 4, 4), {700, 82}},
        {"translucent", gradient({8, 30}, QImage::Format_ARGB32, 90), {300, 29}},
        {"as wide", gradient({16, 40}, QImage::Format_ARGB32_Premultiplied, 200), {16, 90}},
        {"narrowed", gradient({142, 2}, QImage::Format_ARGB32_Premultiplied, 255), {71, 1}},
        {"one unlike pixel", spotted, {75, 300}},
    };
    for (const Case& c : cases) {
        ui::ImageView view(QRectF(QPointF(0, 0), QSizeF(c.shown)));
        view.setImage(c.image);
        const QImage shown = Renderer::render(&view);

        QImage expected(c.shown, shown.format());
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.drawImage(0, 0, c.image.scaled(c.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.end();
        EXPECT_EQ(shown, expected) << c.name;
    }
}

// Draws what the views of this toolkit do not: a texture fill, a tiled pixmap and a nested clip
// restored again.
class PatternView : public View {
public:
    using View::View;
    void draw(QPainter* painter, const QRectF& rect) override
    {
        QImage checker(4, 4, QImage::Format_ARGB32_Premultiplied);
        checker.fill(Qt::yellow);
        checker.setPixel(0, 0, qRgb(0, 0, 200));
        painter->save();
        painter->setClipRect(rect.adjusted(0, 0, -rect.width() / 2, 0), Qt::IntersectClip);
        painter->fillRect(rect, QBrush(checker));
        painter->restore();
        painter->drawTiledPixmap(QRectF(rect.center().x(), rect.top(), rect.width() / 2, rect.height() / 2),
                                 QPixmap::fromImage(checker), QPointF(1, 2));
        painter->setPen(QPen(Qt::darkGreen, 3));
        painter->drawLine(rect.bottomLeft(), rect.topRight());
    }
};

// A recorded drawing played on another thread gives the pixels of a plain render: backgrounds,
// alpha, clips, stretched images, texture fills and tiles; text is drawn from its outlines, so
// only its edges may differ by a little.
TEST_F(RenderTest, ARecordedDrawingPlayedOnAnotherThreadShowsTheSamePixels)
{
    View canvas(QRectF(0, 0, 240, 160));
    canvas.setBackgroundColor(Qt::white);
    auto* picture = new ui::ImageView(QRectF(10, 10, 100, 60));
    QImage gradient(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            gradient.setPixel(x, y, qRgb(x * 16, y * 16, 120));
    picture->setImage(gradient);
    picture->setContentMode(ui::ImageView::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setAlpha(0.7);
    auto* clipper = new View(QRectF(120, 10, 40, 40));
    clipper->setClipsToBounds(true);
    auto* red = new View(QRectF(10, 10, 60, 60));
    red->setBackgroundColor(Qt::red);
    clipper->addSubview(red);
    auto* pattern = new PatternView(QRectF(170, 10, 60, 60));
    const QRect textArea(10, 90, 220, 40);
    auto* label = new ui::Label(QRectF(textArea));
    label->setText(QStringLiteral("经典蓝色 Music"));
    label->setTextColor(Qt::black);
    for (View* v : {static_cast<View*>(picture), clipper, static_cast<View*>(pattern), static_cast<View*>(label)})
        canvas.addSubview(v);

    const QImage rendered = Renderer::render(&canvas);
    const ui::PaintRecording drawing = Renderer::record(&canvas);
    ASSERT_EQ(drawing.size(), QSize(240, 160));
    QImage played;
    std::thread([&] {
        played = QImage(drawing.size(), QImage::Format_ARGB32_Premultiplied);
        played.fill(Qt::transparent);
        QPainter painter(&played);
        drawing.play(&painter);
    }).join();

    int far = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const QRgb a = rendered.pixel(x, y), b = played.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (d > 2 && !textArea.contains(x, y))
                ++far;
        }
    EXPECT_EQ(far, 0);
    const int inkRendered = inkIn(rendered, textArea, qRgb(255, 255, 255));
    const int inkPlayed = inkIn(played, textArea, qRgb(255, 255, 255));
    EXPECT_GT(inkPlayed, inkRendered * 7 / 10);
    EXPECT_LT(inkPlayed, inkRendered * 13 / 10);
}

// A view that shows only the circle its frame holds, its children too (the play bar's round
// singer picture).
class RoundView : public View {
public:
    using View::View;
    QPainterPath shape() const override
    {
        QPainterPath circle;
        circle.addEllipse(boundingRect());
        return circle;
    }
};

// The corners of a square child of a round view are cut away in the render and in the played
// recording as in what the shown window has.
TEST_F(RenderTest, ARoundViewCutsItsChildrenToItsCircleAsTheWindowDoes)
{
    auto* canvas = new View(QRectF(0, 0, 200, 200));
    canvas->setBackgroundColor(Qt::white);
    auto* round = new RoundView(QRectF(50, 50, 100, 100));
    round->setClipsToBounds(true);
    auto* square = new View(QRectF(0, 0, 100, 100));
    square->setBackgroundColor(Qt::red);
    round->addSubview(square);
    canvas->addSubview(round);
    root()->addSubview(canvas);
    QApplication::processEvents();

    const ui::PaintRecording drawing = Renderer::record(canvas);
    QImage played(drawing.size(), QImage::Format_ARGB32_Premultiplied);
    played.fill(Qt::transparent);
    {
        QPainter painter(&played);
        drawing.play(&painter);
    }
    const struct {
        const char* name;
        QImage image;
    } images[] = {
        {"the window", window->viewport()->grab().toImage().copy(0, 0, 200, 200)},
        {"the render", Renderer::render(canvas)},
        {"the played recording", played},
    };
    for (const auto& shown : images) {
        SCOPED_TRACE(shown.name);
        ASSERT_EQ(shown.image.size(), QSize(200, 200));
        EXPECT_EQ(shown.image.pixel(100, 100), qRgb(255, 0, 0)) << "the middle";
        for (const QPoint corner : {QPoint(55, 55), QPoint(144, 55), QPoint(55, 144), QPoint(144, 144)})
            EXPECT_EQ(shown.image.pixel(corner), qRgb(255, 255, 255)) << corner.x() << "," << corner.y();
    }
    delete canvas;
}

} // namespace

// A line far wider than what is on show (a lyric's row as wide as its text, under the narrow
// window that clips it) is drawn by the stretch on show: a paint holds a few hundred of its
// characters, not all of them, and shows the pixels of the line drawn whole.
TEST_F(RenderTest, ALongLineIsDrawnByTheStretchOnShowAsItLooksWhole)
{
    struct OpenLabel : ui::Label {
        using ui::Label::draw;
        using ui::Label::Label;
    };
    const QString text = QStringLiteral("歌词 lyric words, ").repeated(300);
    OpenLabel label;
    label.setText(text);
    label.setTextColor(Qt::black);
    const QRectF line(0, 0, label.sizeThatFits(QSizeF()).width(), 30);
    label.setFrame(line);
    const QSize shown(300, 30);
    const auto paint = [&](QPaintDevice* device, qreal offset, const std::function<void(QPainter&)>& draw) {
        QPainter painter(device);
        painter.translate(-offset, 0);
        painter.setClipRect(QRectF(QPointF(offset, 0), shown));
        draw(painter);
    };
    for (const qreal offset : {0.0, line.width() / 2, line.width() - shown.width()}) {
        SCOPED_TRACE(offset);
        QImage stretch(shown, QImage::Format_ARGB32_Premultiplied);
        QImage whole(shown, QImage::Format_ARGB32_Premultiplied);
        stretch.fill(Qt::white);
        whole.fill(Qt::white);
        paint(&stretch, offset, [&](QPainter& p) { label.draw(&p, line); });
        paint(&whole, offset, [&](QPainter& p) {
            p.setFont(label.font());
            p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
        });
        int differing = 0, ink = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                differing += std::abs(qGray(stretch.pixel(x, y)) - qGray(whole.pixel(x, y))) > 48;
                ink += qGray(whole.pixel(x, y)) < 128;
            }
        EXPECT_GT(ink, 100) << "the stretch on show has text";
        EXPECT_LE(differing, 10);
        QPicture drawing, drawnWhole;
        paint(&drawing, offset, [&](QPainter& p) { label.draw(&p, line); });
        paint(&drawnWhole, offset, [&](QPainter& p) {
            p.setFont(label.font());
            p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
        });
        EXPECT_LT(drawing.size() * 10, drawnWhole.size()) << "the paint holds the whole line";
    }
}
