/*
 * Shows one download as a table row: a state icon, the title, either a status text or a progress
 * bar, and the sizes. setDownloadState chooses between text and bar, while the size setters work
 * out the progress and rewrite the size text. The progress is kept as a fraction, so
 * layoutComponents can scale the bar again whenever the track's width changes. A file size above
 * zero has to be set before the downloaded size or the progress is accepted.
 */
#include "screens/download/HDDownLoadCell.h"

#include "commonview/SongRowArtwork.h"
#include "foundation/MXCommonTools.h"
#include "screens/download/DownloadArtwork.h"
#include "ui/Font.h"

namespace {

// The text and colour are null for the downloading state, which shows the bar in place of a text.
struct StateLook {
    const char* icon;
    const char* text;
    const char* color;
};

const StateLook* lookOf(int state)
{
    static const StateLook looks[] = {
        {"waitingfordownload.png", "等待下载中", "#999999"},
        {"stopdownload.png", "点击继续下载", "#999999"},
        {"failedfordownload.png", "下载失败，点击重新下载", "#DF3D49"},
        {"downloading.png", nullptr, nullptr},
    };
    // States count from 1 and the array from 0: state 3 gives looks[2], the failed look, while 0
    // or 5 gives null.
    return state >= 1 && state <= 4 ? &looks[state - 1] : nullptr;
}

} // namespace

HDDownLoadCell::HDDownLoadCell(const QString& reuseIdentifier)
    : HDSimpleTableViewCell(ui::TableViewCell::Style::Default, reuseIdentifier, NormalRow)
{
    m_downStateMark = new ui::ImageView(QRectF(25, 15, 19, 19));
    contentView()->addSubview(m_downStateMark);
    titleLabel()->setFont(ui::Font::systemFont(16));

    m_operationInfoLabel = new ui::Label(QRectF(60, 45, 173, 15));
    m_operationInfoLabel->setFont(ui::Font::systemFont(13));
    m_operationInfoLabel->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(m_operationInfoLabel);

    const QImage track = DownloadArtwork::named(QStringLiteral("download_progress_bg.png"));
    const qreal trackHeight = ui::ImageView::pointSize(track).height();
    m_progressBackground = new ui::ImageView(track);
    // The track's bottom edge sits at 45 whatever the image's height; layoutComponents later
    // changes x and width but keeps this y.
    m_progressBackground->setFrame(60, 45 - trackHeight, 400, trackHeight);
    m_progressBar = new ui::ImageView(DownloadArtwork::named(QStringLiteral("download_progress_bar.png")));
    m_progressBar->setFrame(0, 0, 0, trackHeight);
    // As a child of the track, the bar has its frame in the track's coordinates and starts at x 0.
    m_progressBackground->addSubview(m_progressBar);
    contentView()->addSubview(m_progressBackground);

    m_downloadSizeLabel = new ui::Label(QRectF(0, 5, 125, 25));
    m_downloadSizeLabel->setText(QStringLiteral("0.0M/0.0M"));
    m_downloadSizeLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_downloadSizeLabel->setFont(ui::Font::systemFont(15));
    m_downloadSizeLabel->setTextColor(MXCommonTools::colorWithHexString(QStringLiteral("999999")));
    m_downloadSizeLabel->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(m_downloadSizeLabel);

    deleteButton()->setImage(DownloadArtwork::named(QStringLiteral("canceldownload_click.png")));
    downloadBtn()->setHidden(true);
    sequenceLabel()->setHidden(true);
    // layoutComponents uses the check view without testing it, so one must exist before the call
    // that ends this constructor.
    if (!checkView()) {
        auto* check = new ui::ImageView(QRectF(30, 15.5, 19, 19));
        check->setCenter(QPointF(39.5, 25));
        contentView()->addSubview(check);
        setCheckView(check);
    }
    layoutComponents();
}

void HDDownLoadCell::setDownloadState(int state)
{
    if (state == m_downState)
        return;
    m_downState = state;
    const StateLook* look = lookOf(state);
    // An unknown state is remembered, but the row keeps the look it had.
    if (!look)
        return;
    m_downStateMark->setImage(DownloadArtwork::named(QString::fromLatin1(look->icon)));
    if (state == 4) {
        m_operationInfoLabel->setAlpha(0);
        m_progressBackground->setAlpha(1);
        // Returning here also keeps the null text and colour of state 4 from being used below.
        return;
    }
    m_operationInfoLabel->setText(QString::fromUtf8(look->text));
    m_operationInfoLabel->setTextColor(MXCommonTools::colorWithHexString(QString::fromLatin1(look->color)));
    m_operationInfoLabel->setAlpha(1);
    m_progressBackground->setAlpha(0);
}

void HDDownLoadCell::showSizes()
{
    m_downloadSizeLabel->setText(QString::asprintf("%.2fM/%.2fM", double(m_downedSize), double(m_fileSize)));
}

void HDDownLoadCell::setFileSize(float megabytes)
{
    if (megabytes <= 0)
        return;
    m_fileSize = megabytes;
    // A new total changes the fraction even when the downloaded size stays the same: 2.5 of 10 is
    // 0.25, 2.5 of 5 is 0.5.
    setDownloadProgress(m_downedSize / m_fileSize);
    showSizes();
}

void HDDownLoadCell::setHasDownSize(float megabytes)
{
    // A size above the total is dropped, as is any size that comes before the total is known; the
    // row then keeps its last values.
    if (megabytes > m_fileSize || m_fileSize <= 0)
        return;
    m_downedSize = megabytes;
    setDownloadProgress(m_downedSize / m_fileSize);
    showSizes();
}

void HDDownLoadCell::setDownloadProgress(float progress)
{
    if (progress > 1 || progress < 0 || m_fileSize <= 0)
        return;
    m_progress = progress;
    const QRectF bar = m_progressBar->frame();
    // With a track 400 wide, a progress of 0.25 makes the bar 100 wide.
    m_progressBar->setFrame(bar.x(), bar.y(), m_progressBackground->frame().width() * qreal(progress), bar.height());
}

void HDDownLoadCell::setIseditMode(bool edit)
{
    m_iseditMode = edit;
    // Switching the mode leaves the row's size alone, so layoutSubviews would not place the parts
    // again by itself.
    layoutComponents();
}

void HDDownLoadCell::layoutSubviews()
{
    HDSimpleTableViewCell::layoutSubviews();
    // The parts are placed again only when the size differs from the last one seen here, not on
    // every layout pass.
    if (size() != m_laidOutSize) {
        m_laidOutSize = size();
        layoutComponents();
    }
}

void HDDownLoadCell::layoutComponents()
{
    const qreal W = width();
    const qreal H = height();
    if (m_iseditMode) {
        checkView()->setHidden(false);
        const QRectF mark = m_downStateMark->frame();
        // With the check view made in the constructor, which spans 30 to 49, the icon moves to x
        // 59 and ends before the title at 90.
        m_downStateMark->setFrame(checkView()->frame().right() + 10, mark.y(), mark.width(), mark.height());
        titleLabel()->setFrame(90, 0, W - 310, 40);
    } else {
        checkView()->setHidden(true);
        m_downStateMark->setFrame(25, 15, 19, 19);
        // In both modes the title ends at W - 220, ten short of the size label at W - 210.
        titleLabel()->setFrame(60, 0, W - 280, 40);
    }
    const qreal titleX = titleLabel()->frame().x();
    m_operationInfoLabel->setFrame(titleX, H - 20, 173, 15);
    const QRectF track = m_progressBackground->frame();
    // The track follows the title's x, so the title must be placed first. The lower bound of 0
    // keeps the width from going negative in a row narrower than 155.
    m_progressBackground->setFrame(titleX, track.y(), qMax<qreal>(0, W - 155), track.height());
    separatorView()->setFrame(-10, H - 2, W + 20, 2);
    const qreal textWidth = titleLabel()->sizeThatFits(QSizeF(1e6, 40)).width();
    const QRectF flag = hdFlagImageView()->frame();
    // The flag follows the text, but not beyond the title's frame. Outside edit mode with W 768
    // the title is 488 wide: a text of 200 puts the flag at 263, one of 600 at 551.
    hdFlagImageView()->setFrame(titleX + qMin(textWidth, titleLabel()->frame().width()) + 3, 12, flag.width(),
                                flag.height());
    // The track's width may just have changed, so the bar is sized again from the kept fraction.
    setDownloadProgress(m_progress);
    m_downloadSizeLabel->setFrame(W - 210, 5, 125, 25);
    deleteButton()->setCenter(QPointF(W - 38, 25));
}
