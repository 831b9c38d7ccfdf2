#pragma once

#include "ui/Button.h"

// A button that carries a table section beside its tag, so that a button in a sectioned table
// names both the section and the item it stands for. The button does nothing with it itself.
class MXButton : public ui::Button {
    Q_OBJECT
public:
    using ui::Button::Button;

    int section() const { return m_section; }
    void setSection(int section) { m_section = section; }

private:
    int m_section = 0;
};
