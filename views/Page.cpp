/*
 * Draws one sheet of the pages area and stacks its sentence cards in a column. The range is set
 * first, which empties the page; fill later asks the row for the cards, makes them children and
 * lets resized place them by their position in the list. The page takes its size from the
 * settings, or 660 by 550 without them, and puts that size back at each layout.
 */
#include "views/Page.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    int pageWidthSetting()  { return systemData != nullptr ? systemData->pageWidth : 660; }
    int pageHeightSetting() { return systemData != nullptr ? systemData->pageHeight : 550; }
}

Page::Page()
{
    numberLabel.setFont (Font (18.0f, Font::plain));
    numberLabel.setJustificationType (Justification::centred);
    numberLabel.setInterceptsMouseClicks (false, false);
    numberLabel.setSize (90, 20);

    if (systemData != nullptr)
        numberLabel.setColour (Label::textColourId, systemData->foreignTextColour.withAlpha (0.4f));

    addAndMakeVisible (numberLabel);
    setSize (pageWidthSetting(), pageHeightSetting());
}

Page::~Page() = default;

void Page::setSentenceRange (Range<int> sentencesOnPage)
{
    range = sentencesOnPage;
    empty();
}

void Page::empty()
{
    // (A card already moved to another page stays there.)
    for (auto* card : pageSentences)
        removeChildComponent (card);

    pageSentences.clearQuick();
    filled = false;
}

void Page::fill (SentenceRow& row)
{
    pageSentences.clearQuick();

    for (int i = range.getStart(); i < range.getEnd(); ++i)
    {
        if (auto* card = row[i])
        {
            pageSentences.add (card);
            addAndMakeVisible (card);
        }
    }

    // Set only after the loop: while the row makes cards, the page still counts as unfilled, so
    // PagesContainer::sentenceMade doesn't empty it halfway.
    filled = true;
    resized();
}

void Page::paint (Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    g.setColour (Colours::black.withAlpha (0.75f));
    // The sheet itself is drawn last, from 1 to w - 3, so the dark shape shows as a thin edge at
    // the top left and the light one as an edge at the bottom right.
    g.fillRoundedRectangle (0.0f, 0.0f, w - 3.0f, h - 3.0f, 5.0f);
    g.setColour (Colour (0xffd3d3d3).withAlpha (0.65f));
    g.fillRoundedRectangle (3.0f, 3.0f, w - 3.0f, h - 3.0f, 5.0f);
    g.setColour (systemData != nullptr ? systemData->pageColour : Colour (0xffeaeaea));
    g.fillRoundedRectangle (1.0f, 1.0f, w - 4.0f, h - 4.0f, 5.0f);
}

void Page::resized()
{
    // Changing the size calls this again, which then finds nothing to change.
    setSize (pageWidthSetting(), pageHeightSetting());

    const int w = getWidth();
    const int h = getHeight();

    // Tops are 40, 158, 276 and so on; on a page 550 high a fourth card ends at 494.
    for (int i = 0; i < pageSentences.size(); ++i)
        pageSentences.getUnchecked (i)->setBounds (margin, margin + i * cardStep, w - 70, cardHeight);

    const int lw = numberLabel.getWidth();
    const int place = systemData != nullptr ? systemData->pageNumberPlace : 5;

    switch (place)
    {
        case 1:  numberLabel.setTopLeftPosition (5, 5); break;
        case 2:  numberLabel.setCentrePosition (w / 2, 17); break;
        case 3:  numberLabel.setTopLeftPosition (w - lw - 10, 5); break;
        case 4:  numberLabel.setTopLeftPosition (5, h - 30); break;
        case 5:  numberLabel.setCentrePosition (w / 2, h - 17); break;
        case 6:  numberLabel.setTopLeftPosition (w - lw - 10, h - 30); break;
        default: break;
    }

    numberLabel.setVisible (place >= 1 && place <= 6);
}
