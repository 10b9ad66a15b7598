#include "app/window/CommandCenter.h"
#include "app/window/CommandIds.h"
#include "app/Globals.h"
#include "workflow/CourseController.h"
#include "audio/MixerAndLoopPanel.h"
#include "views/PagesContainer.h"
#include "views/ThumbsContainer.h"

using namespace CommandIds;

CommandCenter::CommandCenter (CourseController& c) : controller (c) {}
CommandCenter::~CommandCenter() = default;

ApplicationCommandTarget* CommandCenter::getNextCommandTarget()
{
    return JUCEApplication::getInstance();
}

void CommandCenter::getAllCommands (Array<CommandID>& commands)
{
    commands.addArray ({ undo, redo, enterSwitchInput, dictateOn, dictateOff, audioEffects, playStop,
                         zoomInStrip, zoomOutStrip, zoomInPages, zoomOutPages, pagesNoZoom, pagesArrange });
}

void CommandCenter::getCommandInfo (CommandID id, ApplicationCommandInfo& result)
{
    auto& model = controller.getModel();
    const bool open = model.isCourseOpen();
    const auto ctrl = ModifierKeys::commandModifier;

    switch (id)
    {
        case undo:
            result.setInfo (TRANS ("Undo") + " " + (undoManager != nullptr ? undoManager->getUndoDescription() : String()),
                            TRANS ("Undo action"), TRANS ("Edit"), ApplicationCommandInfo::readOnlyInKeyEditor);
            result.addDefaultKeypress ('z', ctrl);
            result.setActive (undoManager != nullptr && undoManager->canUndo());
            break;

        case redo:
            result.setInfo (TRANS ("Redo") + " " + (undoManager != nullptr ? undoManager->getRedoDescription() : String()),
                            TRANS ("Redo action"), TRANS ("Edit"), ApplicationCommandInfo::readOnlyInKeyEditor);
            result.addDefaultKeypress ('y', ctrl);
            result.setActive (undoManager != nullptr && undoManager->canRedo());
            break;

        case enterSwitchInput:
            result.setInfo (TRANS ("Enter/switch input status"), TRANS ("Enter/switch input status"), TRANS ("Edit"), 0);
            result.addDefaultKeypress (KeyPress::returnKey, 0);
            result.addDefaultKeypress (KeyPress::tabKey, ctrl);
            result.setActive (open && model.isLearningMode());
            break;

        case dictateOn:
        case dictateOff:
        {
            const auto name = id == dictateOn ? TRANS ("Dictate on") : TRANS ("Dictate off");
            result.setInfo (name, name, {}, ApplicationCommandInfo::hiddenFromKeyEditor);
            result.setActive (open);
            break;
        }

        case audioEffects:
            result.setInfo (TRANS ("Set audio effects and loop mode"), TRANS ("Set audio effects and loop mode"),
                            TRANS ("Edit"), 0);
            result.addDefaultKeypress (KeyPress::F5Key, 0);
            result.setActive (open);
            break;

        case playStop:
            result.setInfo (TRANS ("Play/Stop"), TRANS ("Play/Stop"), TRANS ("Play"), ApplicationCommandInfo::readOnlyInKeyEditor);
            result.addDefaultKeypress (KeyPress::spaceKey, 0);
            result.setActive (open);
            break;

        case zoomInStrip:
        case zoomOutStrip:
        case zoomInPages:
        case zoomOutPages:
        case pagesNoZoom:
        case pagesArrange:
        {
            struct ViewCommand { CommandID id; const char* name; int key; };
            static const ViewCommand viewCommands[] = {
                { zoomInStrip, "Zoom in waveform area", KeyPress::rightKey },
                { zoomOutStrip, "Zoom out waveform area", KeyPress::leftKey },
                { zoomInPages, "Zoom in all pages", '=' },
                { zoomOutPages, "Zoom out all pages", '-' },
                { pagesNoZoom, "All pages no zoom", '0' },
                { pagesArrange, "Pages horizontal/vertical arrange", 'h' },
            };

            for (auto& c : viewCommands)
            {
                if (c.id == id)
                {
                    result.setInfo (TRANS (c.name), TRANS (c.name), TRANS ("View"), 0);
                    result.addDefaultKeypress (c.key, ctrl);
                }
            }

            result.setActive (open);
            break;
        }

        default:
            break;
    }
}

bool CommandCenter::perform (const InvocationInfo& info)
{
    auto* strip = controller.getStripContainer();
    auto* pages = controller.getPagesContainer();
    auto& model = controller.getModel();

    switch (info.commandID)
    {
        case undo:  if (undoManager != nullptr) undoManager->undo(); return true;
        case redo:  if (undoManager != nullptr) undoManager->redo(); return true;

        case enterSwitchInput:
            if (auto* card = model.getPageSentences()[model.getCurrentIndex()])
                card->switchTextEditor();
            return true;

        case audioEffects:
            if (auto* mixer = controller.getMixerPanel())
                mixer->toggleVisible();
            return true;

        case playStop:
            controller.togglePlayback();
            return true;

        case dictateOn:  controller.dictateOn(); return true;
        case dictateOff: controller.dictateOff(); return true;

        case zoomInStrip:
        case zoomOutStrip:
            if (strip != nullptr)
                strip->zoomStrip (info.commandID == zoomInStrip, strip->getCursorX() + 1);
            return true;

        case zoomInPages:
        case zoomOutPages:
            if (pages != nullptr)
                pages->zoomPages (info.commandID == zoomInPages);
            return true;

        case pagesNoZoom:
            if (pages != nullptr)
                pages->resetZoom();
            return true;

        case pagesArrange:
            if (pages != nullptr)
                pages->toggleArrangement();
            return true;

        default:
            return false;
    }
}
