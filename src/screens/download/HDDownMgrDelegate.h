#pragma once

#include "download/DownTask.h"

#include <QList>

// The owner of the download table: taps and deletions of its rows.
class HDDownMgrDelegate {
public:
    virtual ~HDDownMgrDelegate() = default;
    // The delete button of an unfinished row (the table has removed the row already).
    virtual void deleteDownLoadSong(const DownTaskPtr& task) = 0;
    virtual void deleteDownLoadSongs(const QList<DownTaskPtr>& tasks) = 0;
    // An unfinished row tapped outside edit mode.
    virtual void selectTask(const DownTaskPtr& task) = 0;
    // A mark changed in edit mode: the row of an unfinished task, the index within the finished
    // list for a finished one.
    virtual void didSelectOrUnselect(bool marked, int index) = 0;
};
