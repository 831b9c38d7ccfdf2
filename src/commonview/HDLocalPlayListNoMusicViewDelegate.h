#pragma once

// The host of an empty-list placeholder, asked to add songs.
class HDLocalPlayListNoMusicViewDelegate {
public:
    virtual ~HDLocalPlayListNoMusicViewDelegate() = default;
    virtual void doAddMusics() = 0;
};
