#pragma once

// What the login flow tells an observer of its outcome; both are optional. Called on the thread
// the reply came on.
class UserLoginListDataDelegate {
public:
    virtual ~UserLoginListDataDelegate() = default;
    virtual void respondDoLoginSuccess() {}
    virtual void respondLoginFail() {}
};
