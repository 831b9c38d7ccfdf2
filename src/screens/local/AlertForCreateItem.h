#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class PlayListTextFiledView;
namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui

// The modal dialog in which the user names a new list or renames one, for the local play lists
// (kept in the library database) and the cloud lists (kept by the cloud list store). It applies
// the name itself and tells the application by notices (local lists) or through the store's
// replies (cloud lists). Names are bound into their statements and shown as plain text.
// Main thread only.
class AlertForCreateItem : public QObject {
    Q_OBJECT
public:
    enum Mode { Create = 0, Rename = 1 };
    enum ListKind { LocalList = 0, CloudList = 1 };
    static constexpr int kMaxLength = 20;
    static inline const QString kDefaultCloudList = QStringLiteral("默认收藏");

    // In rename mode the title is the list's current name; create mode does not read it.
    explicit AlertForCreateItem(const QString& title);
    ~AlertForCreateItem() override;

    // Call before the mode: the create mode's default name depends on the kind.
    void setAlertForListType(int listType) { m_listType = listType; }
    void setCloudListInfoItemIndex(int index) { m_cloudIndex = index; }
    void setSelectCloudListInfoItemIndex(int index) { setCloudListInfoItemIndex(index); }
    int cloudListInfoItemIndex() const { return m_cloudIndex; }
    // Whether the interface orientation (1 to 4) is one of the two portrait ones.
    static bool getScreenOrientationIsDownOrUP(int orientation) { return orientation == 1 || orientation == 2; }
    void setHeadTagAddImageView(int mode);
    // Lays the dialog over the root screen.
    void showCreateAlerView();
    void hideAlertForCreaterItem();
    void setAlertFramePortrait();
    void setAlertFrameLanscape();
    void clickAlertBtn(int tag);
    void doReturnKey(const QString& text);

    // Moves a cloud list's cover from the old name to the new one after a rename; installed by
    // the cloud list screens (default: nothing). Main thread.
    static void setCloudCoverRenamer(std::function<void(const QString& oldName, const QString& newName)> renamer);
    // The first free "新建本地列表%i" (local) or "新建网络列表%i" (cloud).
    static QString defaultName(int listType);

    ui::View* view() const { return m_view; }
    ui::ImageView* bodyImageView() const { return m_body; }
    ui::Label* headLable() const { return m_headLable; }
    ui::Button* OkButton() const { return m_ok; }
    ui::Button* CancelButton() const { return m_cancel; }
    PlayListTextFiledView* textFiledView() const { return m_field; }
    QString titleStr() const { return m_title; }
    int alertType() const { return m_alertType; }
    int listType() const { return m_listType; }

private:
    void applyName(const QString& text);
    void applyLocalName(const QString& name);
    void applyCloudName(const QString& name);
    void placeBody(qreal width, qreal height);

    QString m_title;
    int m_alertType = -1;
    int m_listType = LocalList;
    int m_cloudIndex = -1;
    QPointer<ui::View> m_view;
    ui::View* m_blackBg = nullptr;
    ui::ImageView* m_body = nullptr;
    ui::Label* m_headLable = nullptr;
    ui::Button* m_ok = nullptr;
    ui::Button* m_cancel = nullptr;
    PlayListTextFiledView* m_field = nullptr;
};
