#pragma once

#include <QImage>
#include <QString>

// The skins' way into the application bundle: its files and its images (through the toolkit's image folders). Names
// come from skin files, so only names that stay inside their folder are looked up: no absolute path, no
// ".." part.
class SkinResources {
public:
    SkinResources() = delete;

    // The path of a bundle file by plain file name; null when there is none.
    static QString bundleFile(const QString& fileName);
    // The bundle image of the name (which may hold sub-folders); null when there is none.
    static QImage imageNamed(const QString& name);
    // True for a name that may be joined to a folder without leaving it: not empty, no "/",
    // not "." nor "..".
    static bool isPlainName(const QString& name);
};
