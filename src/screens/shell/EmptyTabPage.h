#pragma once

#include "screens/shell/MubixHDViewController.h"

// The root page of a tab whose screen is not there yet: the tab's title on a plain page.
class EmptyTabPage : public MubixHDViewController {
    Q_OBJECT
public:
    using MubixHDViewController::MubixHDViewController;

protected:
    void viewDidLoad() override;
};
