#pragma once

// What the play-list grid tells its owner; each method takes the tile's index.
class CollectionTableViewDelegate {
public:
    virtual ~CollectionTableViewDelegate() = default;
    // The delete badge of a tile (edit mode).
    virtual void returnDelectItemTag(int index) = 0;
    // A tile outside edit mode.
    virtual void returnNextViewItemTag(int index) = 0;
    // A tile in edit mode.
    virtual void returnRenameItemTag(int index) = 0;
};
