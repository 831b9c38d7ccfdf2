// Song list rows of MXCommonTools.
#include "foundation/MXCommonTools.h"

#include "commonview/CellInfo.h"

// With notIpod true this keeps the rows not from the ipod library, null rows and rows without a
// song included; with false, only the ipod rows.
QList<CellInfoPtr> MXCommonTools::musicis(bool notIpod, const QList<CellInfoPtr>& rows)
{
    QList<CellInfoPtr> chosen;
    for (const CellInfoPtr& row : rows) {
        const SongInfoPtr* song = row ? std::get_if<SongInfoPtr>(&row->m_object()) : nullptr;
        const bool ipod = song && *song && (*song)->songURL().contains(QLatin1String("ipod-library://"));
        if (ipod != notIpod)
            chosen.append(row);
    }
    return chosen;
}
