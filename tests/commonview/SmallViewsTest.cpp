/*
 * Checks the layout, state and drawing of four small views: a loading tip, a button with a section
 * number, an underlined button and a black circle. Expected positions are computed from the views'
 * own fonts and spinner size, so the tests hold whatever font is installed. Where geometry alone
 * proves too little, the view is rendered and single pixels are examined.
 */
#include "commonview/WidgetRender.h"
#include "ui/UiFixture.h"

#include "commonview/ActivityIndicatorView.h"
#include "commonview/BHBlackCircleView.h"
#include "commonview/LoadingTipView.h"
#include "commonview/MXButton.h"
#include "commonview/UIUnderlinedButton.h"
#include "ui/Font.h"
#include "ui/Label.h"

#include <QFontMetricsF>
#include <climits>
#include <memory>

namespace {

using LoadingTip = UiFixture;

TEST_F(LoadingTip, KeepsSpinnerAndTextCentredWhateverTheTextsLength)
{
    auto* tip = new LoadingTipView(QRectF(0, 0, 400, 100));
    root()->addSubview(tip);
    EXPECT_EQ(tip->tinText(), QString());
    EXPECT_FALSE(tip->animating());
    EXPECT_FALSE(tip->indicatorView()->isAnimating());
    const qreal spinner = tip->indicatorView()->width();
    const qreal lineHeight = QFontMetricsF(tip->tinLabel()->font()).lineSpacing();
    // The holder is as tall as the larger of spinner and text line, and as wide as spinner, a gap
    // of 5 and text. With no text, a spinner of 20 would give a width of 25 and a left edge at 200
    // - 12.5 = 187.5.
    const qreal h = qMax(tip->indicatorView()->height(), lineHeight);
    EXPECT_EQ(tip->tipBackView()->frame(), QRectF(200 - (spinner + 5) / 2, 50 - h / 2, spinner + 5, h));
    EXPECT_EQ(tip->indicatorView()->frame().x(), 0);
    EXPECT_EQ(tip->tinLabel()->frame().topLeft(), QPointF(spinner + 5, 0));

    const QString text = QStringLiteral("正在加载歌曲列表");
    tip->setTinText(text);
    const qreal t = QFontMetricsF(tip->tinLabel()->font()).horizontalAdvance(text);
    EXPECT_DOUBLE_EQ(tip->tipBackView()->width(), spinner + 5 + t);
    // The tip is 400 by 100, so its centre stays at (200, 50) while the holder grows on both
    // sides.
    EXPECT_DOUBLE_EQ(tip->tipBackView()->frame().center().x(), 200);
    EXPECT_DOUBLE_EQ(tip->tipBackView()->frame().center().y(), 50);
    tip->setAnimating(true);
    EXPECT_TRUE(tip->indicatorView()->isAnimating());
    root()->setBackgroundColor(QColor(60, 60, 60));
    renderWidget(root());
    tip->setAnimating(false);
    EXPECT_FALSE(tip->animating());
    EXPECT_FALSE(tip->indicatorView()->isAnimating());

    tip->setTinText(QString());
    EXPECT_EQ(tip->tipBackView()->width(), spinner + 5);

    // A font taller than the spinner sets the holder's height.
    tip->tinLabel()->setFont(ui::Font::systemFont(40));
    // The font was changed on the label itself, so the tip is told to lay out again before its
    // height is read.
    tip->ReViewPoint();
    EXPECT_DOUBLE_EQ(tip->tipBackView()->height(), QFontMetricsF(ui::Font::systemFont(40)).lineSpacing());
}

TEST(SmallButtons, MXButtonKeepsTheSectionItIsGiven)
{
    MXButton button(QRectF(0, 0, 40, 40));
    EXPECT_EQ(button.section(), 0);
    // Any int is stored as given, negative and largest values included; nothing is clamped.
    for (int section : {-1, INT_MAX, 7}) {
        button.setSection(section);
        EXPECT_EQ(button.section(), section);
    }
}

TEST(SmallButtons, TheUnderlineRunsUnderTheTitleAtTheBaselineMovedByTheShadow)
{
    std::unique_ptr<UIUnderlinedButton> button(UIUnderlinedButton::underlinedButton());
    EXPECT_EQ(button->frame(), QRectF());
    button->setFrame(0, 0, 160, 40);
    button->setTitle(QStringLiteral("查看全部"));
    button->setTitleColor(QColor(0x0e, 0xa9, 0xe4));
    // The title's frame is read right after this, so it has to be laid out first.
    button->layoutSubviews();
    const QRectF title = button->titleLabel()->frame();
    const qreal descent = QFontMetricsF(button->titleLabel()->font()).descent();

    button->titleLabel()->setShadowOffset(QPointF(0, 0));
    const QLineF plain = button->underline();
    // The baseline lies one descent above the bottom of the title's frame, and the line spans that
    // frame from left to right.
    EXPECT_EQ(plain, QLineF(title.left(), title.bottom() - descent, title.right(), title.bottom() - descent));
    button->titleLabel()->setShadowOffset(QPointF(0, 2));
    EXPECT_EQ(button->underline().y1(), plain.y1() + 2);

    const QImage image = renderWidget(button.get());
    EXPECT_EQ(pixelAt(image, title.center().x(), button->underline().y1()), QColor(0x0e, 0xa9, 0xe4));

    // No title width, no line.
    UIUnderlinedButton empty(QRectF(0, 0, 50, 20));
    // A real position and height but zero width, so the width alone must suppress the line.
    empty.titleLabel()->setFrame(10, 5, 0, 10);
    EXPECT_EQ(empty.underline().length(), 0);
    const QImage blank = ui::Renderer::render(&empty, 1.0);
    bool inked = false;
    // Nothing is drawn behind the button, so a single pixel with any alpha would mean that a line
    // was painted.
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            inked |= qAlpha(blank.pixel(x, y)) != 0;
    EXPECT_FALSE(inked);
}

TEST(SmallShapes, TheBlackCircleKeepsOnePointOffTheLeftAndTop)
{
    BHBlackCircleView circle(QRectF(0, 0, 20, 20));
    EXPECT_EQ(circle.backgroundColor().alpha(), 0);
    // The left and top lose one point while right and bottom stay at 20, which puts the centre at
    // 1 + 19 / 2 = 10.5, the point sampled below.
    EXPECT_EQ(circle.circleRect(), QRectF(1, 1, 19, 19));
    const QImage image = renderWidget(&circle);
    EXPECT_EQ(pixelAt(image, 10.5, 10.5), QColor(Qt::black));
    // Reads a raw image pixel: at two pixels a point, (0, 20) is the left edge at half height,
    // inside the free strip.
    EXPECT_EQ(qAlpha(image.pixel(0, 20)), 0) << "left of the circle";
    EXPECT_GT(pixelAt(image, 19.6, 10.5).alpha(), 200) << "reaches the right edge";
}

} // namespace
