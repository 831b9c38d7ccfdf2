#pragma once

#include "library/ManageAllMusic.h"

// Access to the device songs of the all-music table; an instance keeps the rows it last fetched.
class iPodMusicData {
public:
    // Song path to record; also refills the application's dictionary of device songs.
    static QMap<QString, MusicInfoPtr> GetMusicListDictOnIpad();
    static int GetMusicCount();
    // The device rows (origin 0) of the all-music table.
    static QList<ManageAllMusicPtr> GetMusicListDict();

    // The rows of the last fetch; empty before the first.
    QList<ManageAllMusicPtr> musiclistdict() const { return m_musiclistdict; }
    void setMusiclistdict(const QList<ManageAllMusicPtr>& rows) { m_musiclistdict = rows; }
    // Fetches the device rows anew as GetMusicListDict() does, keeps them and returns them (the
    // class-level operation holds the plain name).
    QList<ManageAllMusicPtr> GetMusicListDictAndKeep();

private:
    QList<ManageAllMusicPtr> m_musiclistdict;
};
