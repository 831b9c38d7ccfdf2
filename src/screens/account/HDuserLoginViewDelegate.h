#pragma once

#include <QString>

class HDuserLoginView;

// The login screen, as the login panel's delegate.
class HDuserLoginViewDelegate {
public:
    virtual ~HDuserLoginViewDelegate() = default;
    // The tapped link's tag (1: the registration panel is asked for).
    virtual void clickUserLoginViewBtn(int tag) = 0;
    virtual void doLoginShowTips(HDuserLoginView* panel) = 0;
    virtual void doLoginShowErroTips(HDuserLoginView* panel, const QString& text) = 0;
};
