#pragma once

// Told on the main thread when the logged-in user's head image has been downloaded.
class UserHeadImageDelegate {
public:
    virtual ~UserHeadImageDelegate() = default;
    virtual void respondGetUserHeadImageSuccess() {}
};
