#pragma once

#include "catalogue/NetListProtocol.h"

// The addresses of a singer's head image; the caller reads the reply. No state; any thread.
class SingerImageProtocol : public NetListProtocol {
public:
    static QString requestURL(const QString& singerName, const QString& fileName);
    // The same for the share picture, size 72.
    static QString requestShareURL(const QString& singerName, const QString& fileName);
    // The configuration's "singerimg" when it is an http address, else the built-in one.
    static QString headImageURL();
};
