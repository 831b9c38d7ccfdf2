#pragma once

#include "commonview/HDtipsViewController.h"
#include "library/SongInfo.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

// Carries out the adds chosen in the add-to-list dialogs (local lists on the global queue, cloud
// lists through the cloud-list controller), holds songs meant for a cloud list until the
// controller reports it created, and owns the tip overlay many screens show short texts
// through. Show operations are called on the main thread; the add work reaches them through a
// waiting hand-over to the main thread.
class HDaddMusicData : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTipMs = 1000;
    static inline const QString kImportDone = QStringLiteral("同步完成");

    static HDaddMusicData* getHDaddMusicDataInstance();
    // The worker when one was made, else null: nothing of its own is shown before it exists.
    static HDaddMusicData* madeInstance();
    // Drops the process-wide worker (tests).
    static void resetInstance();
    ~HDaddMusicData() override;

    // Both return at once; the work runs on the global queue. Nothing happens for no songs.
    void onClickOKBtnToAddMusicToLocalCollectionOnThread(const QList<SongInfoPtr>& songs, const QString& listName);
    void addMoreMusicsToCollectionListOnThread(const QList<SongInfoPtr>& songs, const QString& listName);
    // The work itself, on the calling thread; answers the number of songs counted.
    int addMoreMusicsToLocalList(const QList<SongInfoPtr>& songs, const QString& listName);
    int doMoreMusicsToCollectionList(const QList<SongInfoPtr>& songs, const QString& listName);

    // Songs waiting for a cloud list being created; the first songs for a name stay.
    void setNetCollectionListAddDict(const QString& name, const QList<SongInfoPtr>& songs);
    QMap<QString, QList<SongInfoPtr>> waitAddDataDict() const;
    // "nofication_for_addView_creatNetCollectionList": the list named by the first key exists.
    void addCollectionList(const QVariantMap& info);

    // The tip overlay.
    void showTipsForAddMusicView(const QString& text);
    void showTipsForNetCollectionSyIng();
    void showTipsForIpodListSyIng();
    void showTipsForNotChooseAddMusic();
    void showTipsForNotLogin();
    void showTipsForCannotPlayLater(const QString& text);
    void showTipsForAddMusicsFinish(const QString& text);
    // The end of a device-library import as a check after it tells it (the library watcher's or
    // the local music list's, each once it has counted the library off the main thread). The
    // shell tells the end as soon as the songs are written; a count that outlasts that tip would
    // show it once more over the reloaded list. An end told and gone from the screen is not told
    // again; otherwise as showTipsForAddMusicsFinish.
    void showTipsForImportEndChecked();
    void removeTipViewOnController();
    // The application's own bubble, used while the now-playing screen is shown.
    void showTipsForPlayView(const QString& text);
    HDtipsViewController* tips() const { return m_tips; }

private:
    HDaddMusicData();
    void creatTipsView();
    void showNew(const QString& text, bool indicator, bool removeLater);
    void scheduleRemoval();
    // Runs fn on the main thread and waits for it.
    static void onMain(std::function<void()> fn);

    mutable QMutex m_lock; // m_wait
    QMap<QString, QList<SongInfoPtr>> m_wait;
    QPointer<HDtipsViewController> m_tips;
};
