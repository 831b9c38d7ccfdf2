#pragma once

#include "ui/IndexPath.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class HttpRequest;

// The common road of the lazy image loaders: one plain GET of one list item's picture, the bytes
// stored in the image folder under the picture's address with every "/" removed, and a report
// to the screen on the main thread. A loader serves one download and is held by a
// std::shared_ptr (its owner's list of running loaders); a loader that its owner dropped, or
// whose delegate is gone, reports nothing.
//
// Only a picture is stored: a reply with an HTTP error status, without bytes, longer than a
// picture may be, or whose bytes do not decode as an image (or name more pixels than a picture
// may have) takes the failure road, and nothing is written. The picture is decoded at the size
// its row shows it at, never at a size the service chose.
class LazyImageLoader : public std::enable_shared_from_this<LazyImageLoader> {
public:
    virtual ~LazyImageLoader();

    // Main thread. Opens the connection; a second call replaces the running one.
    void startDownload();
    // Drops the connection and the buffer and forgets the delegate: no file, no report.
    void cancelDownload();

    // Empty (not null) while a download runs; null when idle.
    QByteArray activeDownload() const { return m_activeDownload; }
    bool isLoading() const { return m_imageConnection != nullptr; }

    ui::IndexPath indexPathInTableView() const { return m_indexPathInTableView; }
    void setIndexPathInTableView(const ui::IndexPath& path) { m_indexPathInTableView = path; }
    // YES after a completed download, NO after a failed one.
    bool issuccess() const { return m_issuccess; }
    // The size the row shows the picture at; the largest shown size when not set.
    void setShownSize(const QSize& size) { m_shownSize = size; }
    // Whether the row is on screen when the download starts (so unless told otherwise): the
    // pictures of rows off screen wait behind those on screen for a place to be fetched in.
    void setOnScreen(bool onScreen) { m_onScreen = onScreen; }
    // The picture of the completed download, decoded at the shown size; null before.
    QImage image() const { return m_image; }

protected:
    LazyImageLoader() = default;

    virtual QString pictureAddress() const = 0;
    virtual void clearDelegate() = 0;
    // A picture arrived: called before its file is written.
    virtual void didDecodeImage(const QImage& image) { Q_UNUSED(image); }
    // Completion and failure reports, on the main thread.
    virtual void iconsToMain() = 0;
    virtual void didFail() {}

private:
    void connectionDidFinishLoading(const HttpRequest& request);
    void didStoreImage(const QImage& image);
    void connectionDidFail();

    ui::IndexPath m_indexPathInTableView;
    QSize m_shownSize;
    bool m_onScreen = true;
    QImage m_image;
    QByteArray m_activeDownload;
    std::shared_ptr<HttpRequest> m_imageConnection;
    bool m_issuccess = false;
};
