#pragma once

#include "ui/Label.h"

// The title of a titled page's navigation item: a clear 175 x 30 holder at y 7 around a label of
// the same size with the title centred in the application font, 18 pt, "#222222".
class LLTNavTitleLabel : public ui::Label {
    Q_OBJECT
public:
    using ui::Label::Label;

    static ui::Label* labelWithTitle(const QString& title);
};
