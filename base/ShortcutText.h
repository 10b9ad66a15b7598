#pragma once

#include "base/JuceHeader.h"

// The keys of a menu's commands as the keyboard's caps name them ("Ctrl+Z",
// "Del, Backspace", "="), instead of the framework's lower-case words and its
// "shortcut: '='" for a single key.
struct ShortcutText
{
    static String describe (const KeyPress& key);

    // Sets the key text of every command item of the menu and its submenus
    // from the command manager's current mappings.
    static void describeCommandKeys (PopupMenu& menu);
};
