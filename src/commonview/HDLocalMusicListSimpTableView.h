#pragma once

#include "commonview/HDEditSimpleTableView.h"

#include <QMap>

// All of the user's local music in one list sorted by title, with the index "A" to "Z" and "#"
// beside it once the list has more than 14 rows; touching a title puts the first song under it
// at the top of the list. The owner hands the index with every refill: each title maps to the
// decimal row of the first song under it.
class HDLocalMusicListSimpTableView : public HDEditSimpleTableView {
    Q_OBJECT
public:
    explicit HDLocalMusicListSimpTableView(const QRectF& frame);

    // Holds the index of the new order; no reload.
    void setIndexDict(const QMap<QString, QString>& indexDict) { m_sortIndexDict = indexDict; }
    QMap<QString, QString> sortIndexDict() const { return m_sortIndexDict; }
    void setSortIndexDict(const QMap<QString, QString>& indexDict) { m_sortIndexDict = indexDict; }

    QStringList sectionIndexTitles(ui::TableView* table) override;
    // Scrolls the list itself to the title's first row and answers the title's place in the
    // index; the inner table moves to that section only when it has it (the first alone).
    int sectionForSectionIndexTitle(ui::TableView* table, const QString& title, int index) override;

    static constexpr int kIndexThreshold = 14;

private:
    QMap<QString, QString> m_sortIndexDict;
};
