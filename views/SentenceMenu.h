#pragma once

#include "base/JuceHeader.h"

// The sentence context menu: command items of the process-wide command
// manager, each with its name, key and enabled state. Context 0 is a strip
// block, 1 a page card, 2 the background of the strip or the pages (and the
// floating menu button).
struct SentenceMenu
{
    enum Context
    {
        stripSentence = 0,
        pageSentence = 1,
        background = 2
    };

    static PopupMenu build (int context);

    // Shows the menu at the mouse until it closes. The chosen command runs
    // after the menu has gone, so it may delete the component that opened
    // the menu.
    static void show (int context);
};
