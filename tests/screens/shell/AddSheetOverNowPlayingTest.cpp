#include "NowPlayingRun.h"

#include "screens/collect/HDAddMusicAlertViewController.h"
#include "screens/nowplaying/MusicPlayViewHD.h"
#include "support/RenderOutput.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

// Where a person taps on the 1024 x 768 window.
const QPointF kAddButton(208, 79);

// The share of the panel's own opaque pixels (one in sixteen looked at) that the window shows
// as the panel alone draws them.
double panelShown(const QImage& shown, ui::View* panel)
{
    const QImage alone = ui::Renderer::render(panel);
    const QPoint origin = panel->convertRect(panel->bounds(), nullptr).topLeft().toPoint();
    int same = 0;
    int opaque = 0;
    for (int y = 0; y < alone.height(); y += 4) {
        for (int x = 0; x < alone.width(); x += 4) {
            const QRgb own = alone.pixel(x, y);
            if (qAlpha(own) != 255)
                continue;
            ++opaque;
            const QRgb there = shown.pixel(origin + QPoint(x, y));
            same += qAbs(qRed(own) - qRed(there)) + qAbs(qGreen(own) - qGreen(there)) + qAbs(qBlue(own) - qBlue(there))
                < 12;
        }
    }
    return opaque > 1000 ? double(same) / opaque : 0;
}

// The add button of the now-playing screen opened from the play bar of the whole application:
// the window paints the sheet over the screen where its taps land, not only lays it there.
QString sheetRoad(const QString& home)
{
    AppRun run(home);
    if (const QString failure = openNowPlaying(run, home); !failure.isEmpty())
        return failure;
    run.tap(kAddButton);
    run.settle();
    QCoreApplication::processEvents();
    auto* dialog = qobject_cast<HDAddMusicAlertViewController*>(MusicPlayViewHD::ShareInstance()->addDialog());
    CHECK(dialog, "the add button opened no sheet");
    ui::View* panel = dialog->bodyImageView();
    const QImage shown =
        run.app.window()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    shown.save(renderPath(QStringLiteral("shell"), QStringLiteral("add_sheet_over_now_playing.png")));
    const double share = panelShown(shown, panel);
    if (share < 0.9)
        return QStringLiteral("%1 of the panel's pixels shown").arg(share);
    run.app.shutdown();
    return {};
}

} // namespace

TEST(AddSheetOverNowPlaying, TheSheetIsDrawnWhereItTakesTaps)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildHome home("MUBIX_ADD_SHEET_TEST_HOME");
    EXPECT_EXIT(runInChild(sheetRoad, home.path()), ::testing::ExitedWithCode(0), "");
}
