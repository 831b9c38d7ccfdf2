#pragma once

#include <QFlags>
#include <QString>

// What a library set aside for damage still owes the user: the song files of the download folder
// listed in the fresh library, and the notice that it happened. Both stay in a small file beside
// the database ("LibraryRebuild.plist") until each is done, so that a start cut short (killed
// while it relists, or before the window could say so) leaves them to the next start.
class LibraryRebuild {
public:
    enum class Debt { Relisting = 0x1, Notice = 0x2 };
    Q_DECLARE_FLAGS(Debts, Debt)

    LibraryRebuild() = delete;

    static Debts owed();
    // Replaces what is owed; when nothing is, the file goes. What cannot be written stays owed in
    // memory for the rest of this run.
    static void setOwed(Debts debts);
    static void paid(Debt debt);
    // <documents>/LibraryRebuild.plist
    static QString path();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LibraryRebuild::Debts)
