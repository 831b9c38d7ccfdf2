#pragma once

#include "screens/collect/AddAlertListTextFiledView.h"
#include "screens/collect/AddAlertBase.h"

#include <QPointer>


// Names a cloud list: a new one (create) or an own list by its index (rename). The name is cut
// to 15 characters; an empty name does nothing and a name already shown on the cloud side is
// refused with "列表已存在". The controller's list-change notice then rebuilds the pages.
class CloudListNameDialog : public AddAlertBase {
    Q_OBJECT
public:
    // ownIndex < 0: create; otherwise rename the own list at that index, called oldName.
    CloudListNameDialog(int ownIndex, const QString& oldName);

    void showAddAlertView();
    void clickAlertBtn(int tag) override;
    AddAlertListTextFiledView* nameField() const { return m_nameField; }
    bool isRename() const { return m_ownIndex >= 0; }

private:
    int m_ownIndex;
    QString m_oldName;
    QPointer<AddAlertListTextFiledView> m_nameField;
};
