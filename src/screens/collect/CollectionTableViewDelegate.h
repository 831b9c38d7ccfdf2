#pragma once

// What the cloud list grid tells its page, by tile index.
class CollectionTableViewDelegate {
public:
    virtual ~CollectionTableViewDelegate() = default;
    // A tile tapped in normal mode.
    virtual void returnNextViewItemTag(int index) = 0;
    // A tile other than the first tapped in edit mode.
    virtual void returnRenameItemTag(int index) = 0;
    // The delete button of a tile other than the first.
    virtual void returnDelectItemTag(int index) = 0;
};
