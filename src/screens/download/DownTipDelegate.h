#pragma once

// Told when the download quality dialog closes: true after OK, false after Cancel.
class DownTipDelegate {
public:
    virtual ~DownTipDelegate() = default;
    virtual void DownTipPressed(bool confirmed) = 0;
};
