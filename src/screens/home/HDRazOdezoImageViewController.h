#pragma once

#include "screens/shell/MubixHDViewController.h"

#include <QImage>

#include <memory>

struct AlbumRespondInfo;
class OperationQueue;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// The header panel of an online song list: its picture, name and a description of up to three
// lines. Pictures are kept in the image folder by address; each shown picture is announced with
// "notification_update_headimage" {address: image}, which the home grids and the panels take.
class HDRazOdezoImageViewController : public MubixHDViewController {
    Q_OBJECT
public:
    static const QString kUpdateHeadImage;
    // The size the list's picture is shown at; it is decoded at it.
    static QSize headImageSize() { return {120, 120}; }

    explicit HDRazOdezoImageViewController(const QString& title = QString());
    ~HDRazOdezoImageViewController() override;

    void resetFrame();
    void setTitle(const QString& title, const QString& description, const QString& path);
    void setHeadImage(const QImage& image);
    void setImageWithURL(const QString& url);
    // Asks the catalogue for the list's album information and fills the panel from it.
    void downloadAlbumInfoWithID(int tID, int type);

    ui::Label* titleLabel() const { return m_titleLabel; }
    ui::Label* explainLabel() const { return m_explainLabel; }
    ui::ImageView* headImageView() const { return m_headImageView; }
    QString imagURL() const { return m_imagURL; }
    const AlbumRespondInfo* albumInfo() const { return m_resInfo.get(); }
    // The panel turns with the portrait orientation (1) only.
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }

protected:
    void viewDidLoad() override;

private:
    // Shows a decoded picture and tells the other views of the same address; nothing for null.
    void showImage(const QImage& image);
    void updateImage(const QVariantMap& info);
    void loadAlbumInfo();

    ui::Label* m_titleLabel = nullptr;
    ui::Label* m_explainLabel = nullptr;
    ui::ImageView* m_headImageView = nullptr;
    QString m_imagURL;
    std::unique_ptr<OperationQueue> m_httpQueue;
    std::shared_ptr<AlbumRespondInfo> m_resInfo;
    // Expires with the panel, so late answers are dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Counts the pictures asked for: one decoded after a newer one was asked for is dropped.
    quint64 m_imageTicket = 0;
};
