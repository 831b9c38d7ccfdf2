#pragma once

// The owner of a play bar: told when the singer picture or the queue button is tapped.
class PlayBarViewHDDelegate {
public:
    virtual ~PlayBarViewHDDelegate() = default;
    virtual void singerBtnClicked() {}
    virtual void showPlayList() {}
};
