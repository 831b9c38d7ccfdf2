#pragma once

#include <QString>

// A link shared to the user's QQ space: a title, the user's comment, and optionally a link and
// a picture address.
struct QQAddShareRequest {
    QString title;
    QString comment;
    QString url;
    QString images;
};
