#pragma once

#include "screens/collect/AddAlertListPage.h"
#include "screens/collect/AddAlertBase.h"

#include <QPointer>


// Collects every song of an online list into a new list named after it: the user picks only the
// kind (local, marked at first, or cloud); the name is the title given at creation.
class HDAlbumAddAlertViewController : public AddAlertBase {
    Q_OBJECT
public:
    explicit HDAlbumAddAlertViewController(const QString& albumTitle);

    // Adds the view to the root screen's view at once.
    void showAddAlertView();
    void FirstTableVieReturnClickRowTag(int row) { m_selectRow = row; }
    void clickAlertBtn(int tag) override;
    void addPlayListWithTextFieldText(const QString& text);
    void AddNetCollectionListName(const QString& text);

    QString albumTitle() const { return m_albumTitle; }
    int selectRow() const { return m_selectRow; }
    AddAlertListPage* firstView() const { return m_firstView; }

private:
    QString m_albumTitle;
    int m_selectRow = 0;
    QPointer<AddAlertListPage> m_firstView;
};
