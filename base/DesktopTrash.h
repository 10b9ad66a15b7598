#pragma once

#include "base/JuceHeader.h"

// The desktop's trash as freedesktop.org lays it out, so that file managers
// list what the program threw away and can put it back:
//   $XDG_DATA_HOME/Trash/files/NAME            the file itself
//   $XDG_DATA_HOME/Trash/info/NAME.trashinfo   [Trash Info], Path=, DeletionDate=
// ($XDG_DATA_HOME defaults to ~/.local/share.) The folders are made when
// missing, NAME is made unique, and the file is moved by a rename, so it is
// never copied nor half moved: a file on another file system than the trash
// is refused with a message that says so.
struct DesktopTrash
{
    // The trash folder of the user (holding "files" and "info").
    static File getHomeTrash();

    // Moves a file or folder into the trash. False, with the reason in
    // errorText, when it was not moved; then it is where it was.
    static bool moveToTrash (const File& file, String* errorText = nullptr);
    static bool moveToTrash (const File& file, const File& trash, Time deletionTime, String* errorText = nullptr);

    // The Path= value: the absolute path with every byte outside
    // A-Z a-z 0-9 - _ . ~ / written as %XX.
    static String escapePath (const String& path);

    // The name a file gets in the trash when `name` is taken: "a.mvx",
    // "a.2.mvx", "a.3.mvx" ...
    static String candidateName (const String& name, int attempt);
};
