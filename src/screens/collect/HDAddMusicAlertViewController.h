#pragma once

#include "screens/collect/AddAlertListPage.h"
#include "screens/collect/AddAlertListTextFiledView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "screens/collect/AddAlertBase.h"

#include <QPointer>


// The add-to-list dialog of every song list: page 1 asks for the kind of list, page 2 lists the
// lists of that kind below a "新建列表" row that opens a name field in place. OK adds the songs to
// the chosen list (or creates the named one first) through the add worker.
class HDAddMusicAlertViewController : public AddAlertBase {
    Q_OBJECT
public:
    HDAddMusicAlertViewController();


    // Adds the view to the root screen's and drops the panel in.
    void showAddAlertView();
    // 1: the kinds, 2: the lists of the chosen kind; other values do nothing.
    void switchFirstViewAndSecondViewWithTag(int tag);
    void FirstTableVieReturnClickRowTag(int row);
    void SecondTableViewReturnClickRowTag(int row);
    void clickAlertBtn(int tag) override;
    void doReturnKey(const QString& text);
    void doTextFieldCancelReturn();

    void addPlayListWithTextFieldText(const QString& text);
    void AddNetCollectionListName(const QString& text);
    void doReturnselectLocalSelectRow(const QString& name);

    int selectRow() const { return m_selectRow; }
    int localSelectRow() const { return m_localSelectRow; }
    AddAlertListPage* firstView() const { return m_firstView; }
    AddAlertListPage* secondtView() const { return m_secondView; }
    AddAlertListTextFiledView* alertplayListTextField() const { return m_nameField; }
    ui::Label* loginHint() const { return m_loginHint; }

private:
    void dropPages();
    QString fieldText() const;

    int m_selectRow = -1;
    int m_localSelectRow = -1;
    QPointer<AddAlertListPage> m_firstView;
    QPointer<AddAlertListPage> m_secondView;
    QPointer<AddAlertListTextFiledView> m_nameField;
    QPointer<ui::Label> m_loginHint;
};
