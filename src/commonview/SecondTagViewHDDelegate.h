#pragma once

class SecondTagViewHD;
class SecondTagViewHDCell;

// The host of a secondary tab strip, told when a tab becomes the selected one.
class SecondTagViewHDDelegate {
public:
    virtual ~SecondTagViewHDDelegate() = default;
    virtual void SecondTagViewHD_cellDidSelected(SecondTagViewHD* strip, SecondTagViewHDCell* cell, int index) = 0;
    // The Mine hub answers true: its tab 4 is the cloud-list tab, which needs a logged-in user.
    virtual bool isMineHub() const { return false; }
};
