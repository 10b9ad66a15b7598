#include "app/window/StatusBar.h"
#include "base/InterfaceTypeface.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseDates.h"

namespace
{
    struct LabelLook
    {
        int width;
        Justification justification;
        const char* text;
        const char* tooltip;
    };

    const LabelLook labelLooks[StatusBar::numLabels] = {
        { 35, Justification::centredRight, "0", "Unfamiliar number" },
        { 35, Justification::centredLeft, "0", "Sentences number" },
        { 35, Justification::right, "0", "Nubmer of the selected sentence" },
        { 70, Justification::left, "0:00.00", "Length of the selected sentence" },
        { 70, Justification::centredRight, "0:00.00", "Current play position" },
        { 70, Justification::centredLeft, "0:00.00", "Total length of this course" },
        { 15, Justification::centred, "/", nullptr },
        { 15, Justification::centred, "/", nullptr },
    };
}

StatusBar::StatusBar()
{
    for (auto& look : labelLooks)
    {
        auto* label = labels.add (new Label ({}, look.text));
        label->setFont (Font (18.0f, Font::bold));
        label->setJustificationType (look.justification);
        label->setSize (look.width, 20);
        label->setBorderSize ({ 1, 2, 1, 2 });
        addAndMakeVisible (label);
    }

    // Some room between the sentence's number and its length.
    labels.getUnchecked (sentenceLength)->setBorderSize ({ 1, 8, 1, 0 });

    noteLabel.setFont (Font (15.0f, Font::bold));
    noteLabel.setJustificationType (Justification::centredLeft);
    noteLabel.setMinimumHorizontalScale (noteSqueeze);
    noteLabel.setBorderSize ({ 1, 6, 1, 2 });
    addChildComponent (noteLabel);

    speedLabel.setFont (Font (18.0f, Font::bold));
    speedLabel.setJustificationType (Justification::centredRight);
    speedLabel.setBorderSize ({ 1, 2, 1, 6 });
    speedLabel.setSize (70, 20);
    addChildComponent (speedLabel);

    updateTexts();
    updateTextColour();
}

void StatusBar::updateTexts()
{
    for (int i = 0; i < numLabels; ++i)
        if (auto* tooltip = labelLooks[i].tooltip)
            labels.getUnchecked (i)->setTooltip (TRANS (tooltip));

    speedLabel.setTooltip (TRANS ("Listening speed"));
}

StatusBar::~StatusBar() = default;

void StatusBar::setField (int field, const String& text)
{
    if (! isPositiveAndBelow (field, 6))
        return;

    labels.getUnchecked (field)->setText (field == sentenceNumber ? text + " -" : text, dontSendNotification);

    if (field <= sentenceNumber)
        fitCountLabel (field);
}

void StatusBar::fitCountLabel (int field)
{
    auto& label = *labels.getUnchecked (field);
    const auto font = InterfaceTypeface::asDrawn (label.getFont());
    const auto border = label.getBorderSize();
    auto needed = [&] (const String& t)
    {
        return (int) std::ceil (font.getStringWidthFloat (t)) + border.getLeftAndRight() + 2;
    };

    const int widest = needed (field == sentenceNumber ? "99999 -" : "99999");
    const int width = jlimit (labelLooks[field].width, jmax (labelLooks[field].width, widest), needed (label.getText()));

    if (width != label.getWidth())
    {
        label.setSize (width, label.getHeight());
        resized();
    }
}

void StatusBar::clearFields()
{
    for (int i = 0; i < 6; ++i)
    {
        labels.getUnchecked (i)->setText (i < 3 ? String ("0") : CourseDates::formatTimeText (0.0), dontSendNotification);

        if (i < 3)
            fitCountLabel (i);
    }
}

void StatusBar::updateTextColour()
{
    const auto colour = systemData != nullptr ? systemData->statusbarTextColour : Colour (0xffcccccc);

    for (auto* label : labels)
        label->setColour (Label::textColourId, colour);

    noteLabel.setColour (Label::textColourId, colour);
    speedLabel.setColour (Label::textColourId, colour);
}

void StatusBar::setSpeed (double speed)
{
    const bool normal = std::abs (speed - 1.0) < 0.001;
    speedLabel.setText (normal ? String() : String (speed, 2) + String::fromUTF8 ("\xc3\x97"), dontSendNotification);
    resized();
}

void StatusBar::showNote (const String& text, double seconds)
{
    if (text.isEmpty())
    {
        clearNote();
        return;
    }

    noteText = text;
    noteLabel.setTooltip (text);
    noteLabel.setVisible (true);
    startTimer (jmax (1, roundToInt (seconds * 1000.0)));
    resized();
}

void StatusBar::clearNote()
{
    stopTimer();

    if (noteLabel.isVisible())
    {
        noteLabel.setVisible (false);
        resized();
    }
}

void StatusBar::timerCallback()
{
    clearNote();
}

void StatusBar::setNoteRightEdge (int x)
{
    if (noteRightEdge != x)
    {
        noteRightEdge = x;
        resized();
    }
}

void StatusBar::paint (Graphics& g)
{
    const auto bottom = systemData != nullptr ? systemData->statusbarBgColour : Colours::black;
    g.setGradientFill (ColourGradient (Colours::grey.withAlpha (0.9f), 0.0f, 0.0f,
                                       bottom, 0.0f, (float) getHeight() / 1.5f, false));
    g.fillAll();
}

void StatusBar::resized()
{
    const int w = getWidth();
    auto label = [this] (int i) -> Label& { return *labels.getUnchecked (i); };

    auto placeInOrder = [&] (std::initializer_list<int> order)
    {
        int x = 0;

        for (int i : order)
        {
            label (i).setTopLeftPosition (x, 5);
            x += label (i).getWidth();
        }
    };

    auto placeRightGroup = [&]
    {
        label (5).setTopLeftPosition (w - label (5).getWidth() - 5, 5);
        label (7).setTopLeftPosition (label (5).getX() - label (7).getWidth(), 5);
        label (4).setTopLeftPosition (label (7).getX() - label (4).getWidth(), 5);
    };

    Array<int> visible;

    if (w >= 830)
    {
        visible = { 0, 1, 2, 3, 4, 5, 6, 7 };
        placeInOrder ({ 2, 3, 0, 6, 1 });
        placeRightGroup();
    }
    else if (w >= 740)
    {
        visible = { 2, 3, 4, 5, 7 };
        placeInOrder ({ 2, 3 });
        placeRightGroup();
    }
    else if (w >= 650)
    {
        visible = { 2, 3, 4 };
        placeInOrder ({ 2, 3 });
        label (4).setTopLeftPosition (w - label (4).getWidth() - 10, 5);
    }
    else if (w >= 600)
    {
        visible = { 4 };
        label (4).setTopLeftPosition (w - label (4).getWidth() - 10, 5);
    }

    const bool showSpeed = speedLabel.getText().isNotEmpty() && visible.contains (4);
    speedLabel.setVisible (showSpeed);

    if (showSpeed)
        speedLabel.setTopLeftPosition (label (4).getX() - speedLabel.getWidth(), 5);

    // A note takes the place of the labels on the left.
    if (noteLabel.isVisible())
    {
        for (int i : { 0, 1, 2, 3, 6 })
            visible.removeFirstMatchingValue (i);

        const int rightGroup = showSpeed ? speedLabel.getX() : visible.contains (4) ? label (4).getX() : w;
        const int right = jmin (noteRightEdge >= 0 ? noteRightEdge : w, rightGroup) - 4;
        noteLabel.setBounds (0, 5, jmax (0, right), 20);
        // Too long a note loses its middle, not its end (a date, a file name).
        const auto border = noteLabel.getBorderSize().getLeftAndRight();
        noteLabel.setText (elideMiddle (noteText, InterfaceTypeface::asDrawn (noteLabel.getFont()), (noteLabel.getWidth() - border) / noteSqueeze),
                           dontSendNotification);
    }

    for (int i = 0; i < numLabels; ++i)
        label (i).setVisible (visible.contains (i));
}

String StatusBar::elideMiddle (const String& text, const Font& font, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    const String dots (CharPointer_UTF8 ("\xe2\x80\xa6"));
    const int length = text.length();

    // The most characters kept (about as many from the end as from the
    // start) that fit.
    int low = 0, high = length;

    while (low < high)
    {
        const int keep = (low + high + 1) / 2;
        const auto candidate = text.substring (0, keep - keep / 2) + dots + text.substring (length - keep / 2);

        if (font.getStringWidthFloat (candidate) <= width)
            low = keep;
        else
            high = keep - 1;
    }

    return text.substring (0, low - low / 2) + dots + text.substring (length - low / 2);
}
