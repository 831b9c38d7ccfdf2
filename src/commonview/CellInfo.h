#pragma once

#include "library/SongInfo.h"

#include <QString>

#include <atomic>
#include <memory>
#include <variant>

struct CloudListFile;

// One row of a song list: the object the row shows, the title it displays and the position the
// selection logic last recorded. Records are shared (CellInfoPtr) and equal only to themselves:
// a record built anew for the same song is another row, so they cannot be copied.
class CellInfo {
public:
    // A song record or an entry of a cloud favourite list; std::monostate when there is none.
    using Object = std::variant<std::monostate, SongInfoPtr, std::shared_ptr<CloudListFile>>;

    CellInfo(Object object, QString title)
        : m_rowObject(std::move(object))
        , m_rowTitle(std::move(title))
    {
    }
    CellInfo(const CellInfo&) = delete;
    CellInfo& operator=(const CellInfo&) = delete;

    // Object and title are set and read on the main thread.
    const Object& m_object() const { return m_rowObject; }
    void setM_object(Object object) { m_rowObject = std::move(object); }

    // The title is shared, not copied (QString is implicitly shared).
    const QString& m_title() const { return m_rowTitle; }
    void setM_title(QString title) { m_rowTitle = std::move(title); }

    // 1-based row position at selection time; 0 in a new record. Safe from any thread.
    qint32 m_cellInfoSequenceNumber() const { return m_sequenceNumber.load(); }
    void setM_cellInfoSequenceNumber(qint32 number) { m_sequenceNumber.store(number); }

private:
    Object m_rowObject;
    QString m_rowTitle;
    std::atomic<qint32> m_sequenceNumber{0};
};

using CellInfoPtr = std::shared_ptr<CellInfo>;
