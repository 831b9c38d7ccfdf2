#pragma once

// What a play-list grid (local play lists, cloud lists) tells its owner, by tile index.
class CollectionTableViewDelegate {
public:
    virtual ~CollectionTableViewDelegate() = default;
    // The delete badge of a tile (edit mode).
    virtual void returnDelectItemTag(int index) = 0;
    // A tile tapped outside edit mode.
    virtual void returnNextViewItemTag(int index) = 0;
    // A tile tapped in edit mode.
    virtual void returnRenameItemTag(int index) = 0;
};
