#pragma once

#include <QImage>
#include <QString>

// The pictures of the login, registration and user panels: the bundle's image of that name when
// it ships one, else a stand-in drawn here (row frames, field icons, the back, login, register
// and log-out buttons, the user card), at twice the point size.
class AccountArtwork {
public:
    AccountArtwork() = delete;

    static QImage image(const QString& name);
};
