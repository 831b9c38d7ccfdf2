#pragma once

#include "SongTableFixture.h"

#include "catalogue/CatalogueConfig.h"
#include "catalogue/SongResponseInfo.h"
#include "onlinelist/HDNetListData.h"
#include "onlinelist/NetListTypeTable.h"
#include "onlinelist/CatalogueServiceTest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <memory>
#include <mutex>

// The screen that owns an online list: the view of its data item in the registry and the
// table's delegate; it refills the table from the item whenever a page arrives.
class ListOwner : public RecordingOwner, public HDNetListView {
public:
    void didReceiveData(HDDataItem* item) override
    {
        ++pages;
        if (!table || !item->data)
            return;
        const auto* reply = item->data->as<SongResponseInfo>();
        table->removeAllCellInfo();
        table->beginAddCellInfo();
        for (const SongInfoPtr& s : reply->songs)
            table->addCellInfo(s, s->fileName());
        table->endAddCellInfo();
    }
    void didRequestDataError(const QString&) override { ++errors; }

    HDSimpleTableView* table = nullptr;
    int pages = 0;
    int errors = 0;
};

// Online song lists of the registry, paged by a loopback service.
class OnlineTableTest : public SongTableTest {
protected:
    void SetUp() override
    {
        SongTableTest::SetUp();
        ServiceTest::useService(service, env);
        CatalogueConfig::reset();
        CatalogueServiceTest::splitCdnAndOrigin(service);
    }
    void TearDown() override
    {
        HDNetListData::reset();
        HttpSharedQueue::shutdown();
        CatalogueConfig::reset();
        ServiceTest::dropService();
        SongTableTest::TearDown();
    }

    // A song list page: rows songs of the list, of records songs in all; the first is HQ.
    static QByteArray page(int first, int rows, int records)
    {
        QJsonArray data;
        for (int i = first; i < first + rows; ++i)
            data.append(QJsonObject{{"filename", QStringLiteral("歌手 - 歌 %1").arg(i + 1)},
                                    {"hash", QStringLiteral("H%1").arg(i)},
                                    {"bitrate", 128},
                                    {"320hash", i == 0 ? QStringLiteral("S0") : QString()}});
        return QJsonDocument(QJsonObject{{"status", 1}, {"recordcount", records}, {"data", data}})
            .toJson(QJsonDocument::Compact);
    }

    // Registers the owner's list (a song list of type 4) and serves its pages in turn.
    HDDataItemPtr registerList(const QString& code, int pageSize)
    {
        listOwner->table = table;
        registry->setUinqueCode(code, 4, listOwner);
        registry->setTID(7, QStringLiteral("歌单"), 1);
        registry->addDataItem(listOwner);
        registry->setPageSize(pageSize);
        HDDataItemPtr item = registry->curDataItem();
        listPath = QUrl(NetListTypeTable::requestURL(*item, true)).path();
        service.route("GET", listPath, [this](const FakeService::Request&) {
            std::lock_guard l(pagesLock);
            return pages.isEmpty() ? FakeService::Reply::text("", 500) : FakeService::Reply::json(pages.takeFirst());
        });
        return item;
    }

    void push(const QByteArray& body)
    {
        std::lock_guard l(pagesLock);
        pages.append(body);
    }

    // Waits until the owner has heard of one more page and the table has redrawn.
    bool waitForPage(int before)
    {
        return processEventsUntil([&] { return listOwner->pages > before; }) &&
               processEventsUntil([&] { return table->m_tableView()->numberOfRowsInSection(0) == table->numberOfRows(nullptr, 0); });
    }

    QString lastRowText(int r) const
    {
        ui::TableViewCell* cell = table->m_tableView()->cellForRow(ui::IndexPath{0, r});
        return cell ? cell->textLabel()->text() : QStringLiteral("<none>");
    }

    FakeService service;
    std::shared_ptr<TestEnvironment> env = std::make_shared<TestEnvironment>();
    std::shared_ptr<NetListRegistry> registry = HDNetListData::shareNetListData();
    std::shared_ptr<ListOwner> listOwner = std::make_shared<ListOwner>();
    HDSimpleTableView* table = nullptr;
    QString listPath;
    std::mutex pagesLock;
    QList<QByteArray> pages;
};
