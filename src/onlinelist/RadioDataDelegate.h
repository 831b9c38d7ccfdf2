#pragma once

#include <QString>

class RadioData;

// The radio screen told by a RadioData; every call is optional.
class RadioDataDelegate {
public:
    virtual ~RadioDataDelegate() = default;
    virtual void netRadioErr(const QString& reason) { Q_UNUSED(reason); }
    virtual void refreshRadio() {}
    virtual void refreshRadio(RadioData* data) { Q_UNUSED(data); }
    virtual void netRadioErr(RadioData* data, const QString& reason)
    {
        Q_UNUSED(data);
        Q_UNUSED(reason);
    }
    virtual void refreshRecentlyRadio() {}
    virtual void refreshRecentlyRadio(RadioData* data) { Q_UNUSED(data); }
};
