/*
 * Narrows the all-music table to songs of device origin by passing every call on to
 * ManageAllMusic; only GetMusicListDictAndKeep() changes the instance, replacing its kept rows.
 */
#include "library/iPodMusicData.h"

QMap<QString, MusicInfoPtr> iPodMusicData::GetMusicListDictOnIpad()
{
    return ManageAllMusic::findMusicsONIpadByOwer(ManageAllMusic::OriginDevice);
}

int iPodMusicData::GetMusicCount() { return ManageAllMusic::iPodcount(); }

QList<ManageAllMusicPtr> iPodMusicData::GetMusicListDict()
{
    return ManageAllMusic::findMusicByOwer(ManageAllMusic::OriginDevice);
}

QList<ManageAllMusicPtr> iPodMusicData::GetMusicListDictAndKeep()
{
    m_musiclistdict = GetMusicListDict();
    return m_musiclistdict;
}
