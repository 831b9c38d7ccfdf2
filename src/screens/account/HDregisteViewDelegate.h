#pragma once

#include <QString>

class HDregisteView;

// The login screen, as the registration panel's delegate.
class HDregisteViewDelegate {
public:
    virtual ~HDregisteViewDelegate() = default;
    // The tapped link's tag (0: the login panel is asked for).
    virtual void clickUserRegisteViewBtn(int tag) = 0;
    virtual void doRegisteShowTips(HDregisteView* panel) = 0;
    virtual void doRegisteShowErroTips(HDregisteView* panel, const QString& text) = 0;
};
