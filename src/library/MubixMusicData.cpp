/*
 * Replaces the held rows with a fresh read on every call.
 */
#include "library/MubixMusicData.h"

QList<ManageAllMusicPtr> MubixMusicData::GetMusicListDict()
{
    m_musiclistdict = ManageAllMusic::findMusicByOwer(ManageAllMusic::OriginProgramFile);
    return m_musiclistdict;
}
