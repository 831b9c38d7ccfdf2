#pragma once

#include "commonview/HDSimpleTableViewCell.h"

// The row of one unfinished download: state icon, title, state text or progress track, received
// and total size, and a delete button (the song row's play-later button). The states: 1 waiting,
// 2 paused, 3 failed, 4 downloading; any other value is only stored.
class HDDownLoadCell : public HDSimpleTableViewCell {
    Q_OBJECT
public:
    HDDownLoadCell(const QString& reuseIdentifier);

    void setDownloadState(int state);
    int getDownState() const { return m_downState; }
    // MB; a total of 0 or less is ignored.
    void setFileSize(float megabytes);
    // MB; ignored above the total or while there is no total.
    void setHasDownSize(float megabytes);
    // 0 to 1; ignored outside or while there is no total.
    void setDownloadProgress(float progress);
    float fileSize() const { return m_fileSize; }
    float progress() const { return m_progress; }
    bool iseditMode() const { return m_iseditMode; }
    void setIseditMode(bool edit);
    void layoutComponents();
    void layoutSubviews() override;

    ui::Label* downloadSizeLabel() const { return m_downloadSizeLabel; }
    ui::Label* operationInfoLabel() const { return m_operationInfoLabel; }
    ui::View* progressBackground() const { return m_progressBackground; }
    ui::ImageView* progressBar() const { return m_progressBar; }
    ui::ImageView* downStateMark() const { return m_downStateMark; }
    ui::Button* deleteButton() const { return cueButton(); }

private:
    void showSizes();

    int m_downState = 0;
    ui::ImageView* m_downStateMark;
    ui::ImageView* m_progressBackground;
    ui::ImageView* m_progressBar;
    ui::Label* m_downloadSizeLabel;
    ui::Label* m_operationInfoLabel;
    bool m_iseditMode = false;
    float m_progress = 0;
    float m_fileSize = 0;
    float m_downedSize = 0;
    QSizeF m_laidOutSize;
};
