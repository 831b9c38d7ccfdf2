#pragma once

#include "library/ManageAllMusic.h"

// The program's own song files (origin 1) of the all-music table, held by the instance that
// last fetched them.
class MubixMusicData {
public:
    // The rows of the last fetch; empty before the first.
    QList<ManageAllMusicPtr> musiclistdict() const { return m_musiclistdict; }
    void setMusiclistdict(const QList<ManageAllMusicPtr>& rows) { m_musiclistdict = rows; }

    // Fetches the rows of origin 1 anew, keeps them and returns them.
    QList<ManageAllMusicPtr> GetMusicListDict();

private:
    QList<ManageAllMusicPtr> m_musiclistdict;
};
