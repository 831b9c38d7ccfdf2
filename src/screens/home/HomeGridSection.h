#pragma once

#include "screens/home/HDNetListMainControllerBase.h"

#include "screens/home/GridIconCache.h"

#include <QImage>
#include <QList>

class HDVivIrItemView;
namespace ui {
class Label;
class ScrollView;
} // namespace ui

// One grid of the library home that shows one online list as a strip of tiles (song lists,
// rankings, hot singers): a title, tiles in groups of three (big and small groups alternating),
// icons from memory, the image cache or a download while the strip is at rest, one silent retry
// from the origin and then a tap-to-retry error strip, and a tap that opens the entry's list.
// The subclasses give the constants and read their entries.
class HomeGridSection : public HDNetListMainControllerBase {
    Q_OBJECT
public:
    // One entry as a tile shows it.
    struct Entry {
        QString caption;
        QString iconAddress;
    };

    static constexpr int kTileTop = 60;

    ~HomeGridSection() override;

    void fillContent();
    void doNewSongsRequestFail();
    void mainControlEvent(int tag);

    ui::ScrollView* strip() const { return m_strip; }
    const QList<HDVivIrItemView*>& buttonItems() const { return m_buttonItems; }
    ui::View* sectionErrorView() const { return m_sectionErrorView; }
    bool isRequstSource() const { return m_isRequstSource; }
    NetListReplyPtr reply() const { return m_reply; }
    // The entries of the reply, as the tiles show them.
    QList<Entry> entries() const { return entriesOf(m_reply); }

    void didReceiveData(HDDataItem* item) override;
    void didRequestDataError(const QString& error) override;

protected:
    struct Config {
        QString uniqueCode; // of the list, registered by the home
        int protocolType;   // of the list
        int tID;            // of the list, as the home registers it
        int pageSize;
        int tileCount;
        qreal contentWidth;
        QString title;
        QString placeholder; // empty: the tile's own
        bool coloured;       // background of the section's view
    };

    HomeGridSection(const QString& title, Config config);

    void viewDidLoad() override;
    int pageSize() const override { return m_config.pageSize; }
    bool didGotData(const NetListReplyPtr& reply) override;

    // Whether the reply is of the section's class.
    virtual bool isOwnReply(const NetListReplyPtr& reply) const = 0;
    // The entries of a reply of the section's class (nothing for another class).
    virtual QList<Entry> entriesOf(const NetListReplyPtr& reply) const = 0;
    // Registers the list of entry index and opens its page.
    virtual void openEntry(int index, const QImage& icon) = 0;
    virtual void reportLoaded() {}

    const Config m_config;

private:
    void build();
    bool takeReply(const NetListReplyPtr& reply);
    void refreshErroViewOnMain();
    void updateImage(const QVariantMap& info);
    void setTileImage(int index, const QImage& image);

    NetListReplyPtr m_reply;
    ui::ScrollView* m_strip = nullptr;
    QList<HDVivIrItemView*> m_buttonItems;
    GridIconCache m_icons{100};
    bool m_isRequstSource = false;
    ui::View* m_sectionErrorView = nullptr;
};
