#pragma once

#include "ui/UiFixture.h"

#include "commonview/HDSimpleTableView.h"
#include "commonview/HDSimpleTableViewCell.h"
#include "commonview/WidgetRender.h"
#include "foundation/MXCommonTools.h"
#include "foundation/fileengine.h"
#include "platform/NotificationCenter.h"
#include "playback/QueueFixture.h"
#include "support/ProcessEvents.h"
#include "support/TempHome.h"
#include "ui/TableView.h"

#include <QMetaObject>

// An owner that records what its table tells it; it counts the colour questions, one per row
// drawn, so a test can tell whether the table redrew its rows.
class RecordingOwner : public HDSimpleTableViewDelegate {
public:
    struct Click {
        int row;
        CellInfoPtr record;
    };
    void didClickRow(int row, const CellInfoPtr& record) override { clicks.append({row, record}); }
    void didClickRowWhenEdit(int row, const CellInfoPtr& record) override { editClicks.append({row, record}); }
    std::optional<QString> titleColor(int, const CellInfoPtr&) override { return title; }
    std::optional<QString> sequenceColor(int, const CellInfoPtr& record) override
    {
        ++rowsDrawn;
        askedWith.append(record);
        return sequence;
    }

    QList<Click> clicks;
    QList<Click> editClicks;
    std::optional<QString> title;
    std::optional<QString> sequence;
    int rowsDrawn = 0;
    QList<CellInfoPtr> askedWith;
};

// A shown window, a fresh home, fresh play queues with a stand-in engine (the only engine part
// the tables read is the current song), and the notifications the tables post.
class SongTableTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        fileengine::InitPath();
        resetPlayQueues();
        PlayEngine::setInstance(&engine);
        for (const char* name : {"showAnimation", "showviews"})
            platform::NotificationCenter::defaultCenter()->addObserver(
                QString::fromLatin1(name), this, [this](const QString& n, const QVariantMap&) { posted << n; });
    }

    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter()->removeObserver(this);
        HDSimpleTableView::setDownloadRequest({});
        qDeleteAll(root()->subviews());
        PlayEngine::setInstance(nullptr);
        resetPlayQueues();
        UiFixture::TearDown();
    }

    template <class Table> Table* addTable(const QRectF& frame = QRectF(0, 0, 768, 600))
    {
        auto* table = new Table(frame);
        table->setControlDelegate(&owner);
        root()->addSubview(table);
        return table;
    }

    // An online song unless a URL of another kind is given.
    static SongInfoPtr song(const QString& name, int bitrate = 128, double isnew = 0, const QString& url = {})
    {
        auto s = std::make_shared<SongInfo>();
        s->setFileName(name);
        s->setMusictitle(name);
        s->setStrFileHash(QStringLiteral("hash-") + name);
        s->setBitrate(quint16(bitrate));
        s->setIsnew(isnew);
        s->setSongURL(url.isNull() ? QStringLiteral("http://songs.example/") + name + QStringLiteral(".mp3") : url);
        s->setStoreType(url.isNull() ? 1 : 2);
        return s;
    }

    static QList<SongInfoPtr> songs(int n, const QString& prefix = QStringLiteral("歌曲 "))
    {
        QList<SongInfoPtr> list;
        for (int i = 0; i < n; ++i)
            list << song(prefix + QString::number(i + 1));
        return list;
    }

    // Refills the table as the owners do and waits for the reload that the batch schedules.
    void fill(HDSimpleTableView* table, const QList<SongInfoPtr>& list)
    {
        table->removeAllCellInfo();
        table->beginAddCellInfo();
        for (const SongInfoPtr& s : list)
            table->addCellInfo(s, s->fileName());
        table->endAddCellInfo();
        // Queued after the table's reload, so it runs once the reload has.
        bool reloaded = false;
        QMetaObject::invokeMethod(table, [&reloaded] { reloaded = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(processEventsUntil([&] { return reloaded; }));
    }

    static HDSimpleTableViewCell* row(HDSimpleTableView* table, int r)
    {
        return qobject_cast<HDSimpleTableViewCell*>(table->m_tableView()->cellForRow(ui::IndexPath{0, r}));
    }

    // Where a view's centre is in the window.
    static QPointF onScreen(const ui::View* view) { return view->convertRect(view->bounds(), nullptr).center(); }

    static QColor hex(const char* text) { return MXCommonTools::colorWithHexString(QString::fromLatin1(text)); }

    TempHome home;
    FakePlayEngine engine;
    RecordingOwner owner;
    QStringList posted;
};
