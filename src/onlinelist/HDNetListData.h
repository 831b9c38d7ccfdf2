#pragma once

#include "onlinelist/NetListRegistry.h"
#include "platform/SharedInstance.h"

// The process-wide registry of the online list screens, with the protocol types 0 to 27 of
// NetListTypeTable. The lists of the library home ("|Range__Uni_000", "|SongList__Uni_000",
// "|Singer__Uni_000") are not reported; the combined search (type 18) records a key search
// action for each reply and failure.
class HDNetListData : public NetListRegistry {
public:
    static std::shared_ptr<HDNetListData> shareNetListData();
    // Drops the registry; for tests.
    static void reset();

    // When requestData last ran (platform clock, ms); the key search cost is measured from it.
    qint64 startDate() const { return m_startDate; }
    void setStartDate(qint64 ms) { m_startDate = ms; }

protected:
    void willRequest(bool cdn) override;
    void didMerge(HDDataItem& item, const NetListReplyPtr& reply) override;
    void willFail(const HDDataItem& item) override;
    bool isReported(const QString& tag) const override;

private:
    friend class platform::SharedInstance<HDNetListData, HDNetListData>;
    HDNetListData();
    void keySearchReport(qint32 errorCode);

    qint64 m_startDate = 0;
};
