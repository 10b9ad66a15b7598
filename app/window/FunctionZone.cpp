#include "app/window/FunctionZone.h"
#include "base/CommandIds.h"
#include "base/Globals.h"
#include "base/ShortcutText.h"
#include "base/SystemData.h"

//==============================================================================
namespace
{
    // A button of a command whose tip names the command and its keys as the
    // keyboard's caps name them ("Undo: Merge sentences [Ctrl+Z]"), in the
    // interface's language and with the keys mapped at the moment.
    class CommandButton : public DrawableButton
    {
    public:
        CommandButton (const String& name, CommandID c)
            : DrawableButton (name, DrawableButton::ImageOnButtonBackground), command (c) {}

        // The tip before the keys; without it, the command's description.
        std::function<String()> tipText;

        String getTooltip() override
        {
            if (commandManager == nullptr)
                return {};

            String tip;

            if (tipText != nullptr)
                tip = tipText();
            else if (auto* info = commandManager->getCommandForID (command))
                tip = info->description.isNotEmpty() ? info->description : info->shortName;

            StringArray keys;

            for (auto& key : commandManager->getKeyMappings()->getKeyPressesAssignedToCommand (command))
                keys.add (ShortcutText::describe (key));

            if (keys.isEmpty())
                return tip;

            return tip + " [" + keys.joinIntoString (", ") + "]";
        }

    private:
        const CommandID command;
    };
}

//==============================================================================
// The button pictures, drawn on a 24 x 24 grid.
namespace
{
    const Colour iconColour (0xffe6e6e6);
    const Colour playingColour (0xffffa54a);

    void addTriangle (Path& p, float tipX, float baseX, float top = 6.0f, float bottom = 18.0f)
    {
        p.addTriangle (baseX, top, tipX, (top + bottom) * 0.5f, baseX, bottom);
    }

    void addBar (Path& p, float x, float top = 6.0f, float bottom = 18.0f, float width = 2.5f)
    {
        p.addRectangle (x, top, width, bottom - top);
    }

    void addStroke (Path& p, const Path& line, float thickness = 2.2f)
    {
        Path stroked;
        PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (stroked, line);
        p.addPath (stroked);
    }

    Path undoArrow()
    {
        Path p, curve;
        curve.startNewSubPath (19.5f, 18.5f);
        curve.cubicTo (19.5f, 12.0f, 15.0f, 9.0f, 9.0f, 9.0f);
        addStroke (p, curve, 2.4f);
        p.addTriangle (3.0f, 9.0f, 10.0f, 3.5f, 10.0f, 14.5f);
        return p;
    }

    Path mirrored (Path p)
    {
        p.applyTransform (AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f));
        return p;
    }

    Path makePath (int number)
    {
        Path p;

        switch (number)
        {
            case 1: // system menu
                for (int i = 0; i < 3; ++i)
                    p.addRoundedRectangle (4.0f, 5.5f + i * 5.5f, 16.0f, 2.6f, 1.2f);
                break;

            case 2: // archive into the library: a box with its lid
                p.addRoundedRectangle (3.0f, 4.0f, 18.0f, 4.5f, 1.0f);
                {
                    Path body;
                    body.addRoundedRectangle (5.0f, 10.0f, 14.0f, 10.0f, 1.5f);
                    addStroke (p, body, 2.0f);
                }
                p.addRoundedRectangle (9.0f, 12.5f, 6.0f, 2.2f, 1.0f);
                break;

            case 3: // undo
                p = undoArrow();
                break;

            case 4: // redo
                p = mirrored (undoArrow());
                break;

            case 5: // remove: a waste bin
                p.addRoundedRectangle (3.5f, 5.0f, 17.0f, 2.4f, 1.0f);
                p.addRectangle (9.0f, 3.0f, 6.0f, 2.0f);
                {
                    Path bin;
                    bin.startNewSubPath (6.0f, 8.5f);
                    bin.lineTo (7.2f, 20.5f);
                    bin.lineTo (16.8f, 20.5f);
                    bin.lineTo (18.0f, 8.5f);
                    addStroke (p, bin, 2.0f);
                }
                p.addRectangle (11.1f, 10.5f, 1.8f, 8.0f);
                break;

            case 6: // merge: two sides meeting at a line
                addTriangle (p, 10.0f, 2.5f);
                addTriangle (p, 14.0f, 21.5f);
                addBar (p, 10.9f, 4.0f, 20.0f, 2.2f);
                break;

            case 7: // auto split: a waveform cut at its pauses
            {
                const float heights[] = { 4.0f, 10.0f, 6.0f, 0.0f, 8.0f, 12.0f, 5.0f };

                for (int i = 0; i < 7; ++i)
                {
                    const float x = 2.5f + i * 3.0f;

                    if (heights[i] > 0.0f)
                        p.addRoundedRectangle (x, 12.0f - heights[i] * 0.5f, 2.0f, heights[i], 0.8f);
                }

                for (int i = 0; i < 4; ++i)
                    p.addRectangle (11.6f, 2.5f + i * 5.5f, 0.8f, 3.0f);
                break;
            }

            case 8: // notes and retell: a page with lines and a pencil
            {
                Path page;
                page.addRoundedRectangle (4.0f, 3.0f, 12.0f, 17.5f, 1.5f);
                addStroke (p, page, 1.8f);

                for (int i = 0; i < 3; ++i)
                    p.addRectangle (7.0f, 7.5f + i * 3.6f, 6.0f, 1.4f);

                Path pencil;
                pencil.startNewSubPath (13.0f, 20.0f);
                pencil.lineTo (20.5f, 9.5f);
                addStroke (p, pencil, 3.0f);
                break;
            }

            case 9: // start of the course
                addBar (p, 3.0f);
                addTriangle (p, 5.5f, 13.0f);
                addTriangle (p, 13.0f, 20.5f);
                break;

            case 10: // previous sentence
                addTriangle (p, 3.5f, 12.0f);
                addTriangle (p, 12.0f, 20.5f);
                break;

            case 11: // start of the current sentence
                addBar (p, 5.0f);
                addTriangle (p, 7.5f, 18.0f);
                break;

            case 12: // play
                addTriangle (p, 19.0f, 6.0f, 4.5f, 19.5f);
                break;

            case 13: // next sentence
                p = mirrored (makePath (10));
                break;

            case 14: // last sentence
                p = mirrored (makePath (9));
                break;

            case 15: // playing: stop
                p.addRoundedRectangle (6.0f, 6.0f, 12.0f, 12.0f, 1.5f);
                break;

            default: // 16, audio effects and loop mode: mixer faders
                for (int i = 0; i < 3; ++i)
                {
                    const float x = 5.0f + i * 7.0f;
                    const float knob = i == 0 ? 14.0f : (i == 1 ? 7.0f : 11.0f);
                    p.addRectangle (x - 0.7f, 3.0f, 1.4f, 18.0f);
                    p.addRoundedRectangle (x - 2.5f, knob, 5.0f, 3.5f, 1.0f);
                }
                break;
        }

        return p;
    }

    std::unique_ptr<Drawable> makeImage (int number)
    {
        auto p = makePath (number);

        // Every picture covers the same grid, so all come out the same size.
        p.startNewSubPath (0.0f, 0.0f);
        p.startNewSubPath (24.0f, 24.0f);

        auto image = std::make_unique<DrawablePath>();
        image->setPath (p);
        image->setFill (number == 15 ? playingColour : iconColour);
        return image;
    }

    const CommandID buttonCommands[FunctionZone::numButtons] = {
        CommandIds::popupSystemMenu, CommandIds::archiveCourse, CommandIds::undo, CommandIds::redo,
        CommandIds::removeSentence, CommandIds::merge, CommandIds::autoSplit, CommandIds::takeNotes,
        CommandIds::goToCourseStart, CommandIds::goToPreviousSentence, CommandIds::goToSentenceStart,
        CommandIds::playStop, CommandIds::goToNextSentence, CommandIds::goToLastSentence,
        CommandIds::audioEffects
    };
}

//==============================================================================
// Reads the version address once, off the message thread, and hands the
// answer back to the function zone if it still exists.
class FunctionZone::VersionChecker : public Thread
{
public:
    VersionChecker (FunctionZone& zone, const URL& address)
        : Thread ("Version check"), owner (&zone), url (address)
    {
    }

    ~VersionChecker() override { stopThread (6000); }

    void run() override
    {
        String answer;
        auto options = URL::InputStreamOptions (URL::ParameterHandling::inAddress).withConnectionTimeoutMs (5000);

        if (auto stream = url.createInputStream (options))
        {
            // A version text is short; a few hundred bytes are plenty.
            MemoryOutputStream text;
            text.writeFromInputStream (*stream, 512);
            answer = text.toUTF8();
        }

        if (threadShouldExit())
            return;

        MessageManager::callAsync ([zone = owner, answer]
        {
            if (zone != nullptr)
                zone->versionAnswered (answer);
        });
    }

private:
    Component::SafePointer<FunctionZone> owner;
    URL url;
};

//==============================================================================
FunctionZone::FunctionZone()
{
    setSize (numButtons * buttonWidth + 2, 25);
    setWantsKeyboardFocus (false);

    for (int i = 1; i <= 16; ++i)
        images.add (makeImage (i));

    for (int i = 0; i < numButtons; ++i)
    {
        auto* button = new CommandButton ("function" + String (i + 1), buttonCommands[i]);
        buttons.add (button);
        button->setImages (images[i == effectsButton ? 15 : i]);
        button->setBounds (1 + i * buttonWidth, 0, buttonWidth, 25);
        button->setWantsKeyboardFocus (false);
        button->setColour (TextButton::buttonColourId, Colours::transparentBlack);

        if (commandManager != nullptr)
            button->setCommandToTrigger (commandManager, buttonCommands[i], false);

        if (i == undoButton)
            button->tipText = [] { return TRANS ("Undo: ") + (undoManager != nullptr ? undoManager->getUndoDescription() : String()); };
        else if (i == redoButton)
            button->tipText = [] { return TRANS ("Redo: ") + (undoManager != nullptr ? undoManager->getRedoDescription() : String()); };

        addAndMakeVisible (button);
    }

    if (undoManager != nullptr)
        undoManager->addChangeListener (this);

    startTimer (2000);
}

FunctionZone::~FunctionZone()
{
    stopTimer();

    if (undoManager != nullptr)
        undoManager->removeChangeListener (this);

    versionChecker.reset();
}

void FunctionZone::setPlaying (bool isPlaying)
{
    buttons.getUnchecked (playButton)->setImages (images[isPlaying ? 14 : playButton]);
}

void FunctionZone::setButtonHighlighted (int index, bool highlighted)
{
    if (auto* button = buttons[index])
        button->setColour (TextButton::buttonColourId, highlighted ? Colours::red : Colours::transparentBlack);
}

void FunctionZone::changeListenerCallback (ChangeBroadcaster*)
{
    if (undoManager == nullptr)
        return;

    buttons.getUnchecked (undoButton)->setEnabled (undoManager->canUndo());
    buttons.getUnchecked (redoButton)->setEnabled (undoManager->canRedo());
}

//==============================================================================
bool FunctionZone::isOtherVersion (const String& answer)
{
    const auto latest = answer.trim();
    return latest.isNotEmpty() && latest != String (vxApplicationVersion).trim();
}

void FunctionZone::timerCallback()
{
    stopTimer();

    // Nothing is contacted unless the learner has set an address.
    const auto address = systemData != nullptr ? systemData->versionCheckUrl.trim() : String();

    if (! (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://")))
        return;

    versionChecker = std::make_unique<VersionChecker> (*this, URL (address));
    versionChecker->startThread();
}

void FunctionZone::versionAnswered (const String& answer)
{
    if (isOtherVersion (answer))
        setButtonHighlighted (menuButton, true);
}
