#pragma once

#include "base/JuceHeader.h"

// Draws a row of a list of files in the program's look: the highlight when
// selected, the icon (or `lookAndFeel`'s folder or document picture), the
// name, and right of it the size and date when the row is wider than 450
// pixels (never for a folder). Colours are `colours`' own of the ids of
// DirectoryContentsDisplayComponent, else `lookAndFeel`'s.
void drawFileRow (Graphics& g, LookAndFeel& lookAndFeel, int width, int height,
                  const String& filename, const Image* icon,
                  const String& fileSizeDescription, const String& fileTimeDescription,
                  bool isDirectory, bool isItemSelected, const Component* colours);
