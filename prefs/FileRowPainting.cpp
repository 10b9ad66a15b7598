#include "prefs/FileRowPainting.h"
#include "base/InterfaceTypeface.h"

void drawFileRow (Graphics& g, LookAndFeel& lookAndFeel, int width, int height,
                  const String& filename, const Image* icon,
                  const String& fileSizeDescription, const String& fileTimeDescription,
                  bool isDirectory, bool isItemSelected, const Component* colours)
{
    auto colourOf = [&] (int id) { return colours != nullptr ? colours->findColour (id) : lookAndFeel.findColour (id); };

    if (isItemSelected)
        g.fillAll (colourOf (DirectoryContentsDisplayComponent::highlightColourId));

    const int x = 32;

    if (icon != nullptr && icon->isValid())
    {
        g.drawImageWithin (*icon, 2, 2, x - 4, height - 4,
                           RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, false);
    }
    else if (auto* d = isDirectory ? lookAndFeel.getDefaultFolderImage() : lookAndFeel.getDefaultDocumentFileImage())
    {
        d->drawWithin (g, Rectangle<float> (2.0f, 2.0f, x - 4.0f, (float) height - 4.0f),
                       RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }

    g.setColour (colourOf (DirectoryContentsDisplayComponent::textColourId));
    g.setFont (InterfaceTypeface::getFont ((float) height * 0.75f));

    if (width <= 450 || isDirectory)
    {
        g.drawFittedText (filename, x, 0, width - x, height, Justification::centredLeft, 1);
        return;
    }

    const auto sizeX = roundToInt ((float) width * 0.7f);
    const auto dateX = roundToInt ((float) width * 0.8f);

    g.drawFittedText (filename, x, 0, sizeX - x, height, Justification::centredLeft, 1);

    g.setFont (InterfaceTypeface::getFont ((float) height * 0.7f));
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - dateX - 8, height, Justification::centredRight, 1);
}
