#pragma once

#include <QString>

namespace ui {

class TextField;

// What a text field asks of and tells its delegate; every method is optional.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField*) { return true; }
    virtual void textFieldDidBeginEditing(TextField*) {}
    virtual bool textFieldShouldEndEditing(TextField*) { return true; }
    virtual void textFieldDidEndEditing(TextField*) {}
    // Whether the characters at [location, location + length) may become the replacement.
    virtual bool shouldChangeCharacters(TextField*, int /*location*/, int /*length*/, const QString& /*replacement*/)
    {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField*) { return true; }
    // Whether a tap on the clear button may empty the field.
    virtual bool textFieldShouldClear(TextField*) { return true; }
};

} // namespace ui
