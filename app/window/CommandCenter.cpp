#include "app/window/CommandCenter.h"
#include "audio/AudioDeviceChoice.h"
#include "base/CommandIds.h"
#include "base/ShortcutText.h"
#include "app/window/ShowOriginTextComponent.h"
#include "base/Dialogs.h"
#include "base/HelpDocument.h"
#include "tools/CourseManagerPanel.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "course/CourseIds.h"
#include "course/SubtitleWriter.h"
#include "audio/AudioDataPlayer.h"
#include "audio/MixerAndLoopPanel.h"
#include "views/PagesContainer.h"
#include "views/StripGeometry.h"
#include "views/ThumbsContainer.h"
#include "workflow/CourseController.h"
#include "workflow/MobileFile.h"
#include "workflow/Statistics.h"
#include "views/AnimateSplash.h"
#include "tools/InterpretComponent.h"
#include "prefs/KeyMappingEditor.h"
#include "tools/AnkiExportDialog.h"

using namespace CommandIds;

namespace
{
    using Rule = CommandCenter::Rule;

    constexpr int ctrl = ModifierKeys::commandModifier;
    constexpr int alt = ModifierKeys::altModifier;
    constexpr int shift = ModifierKeys::shiftModifier;
    constexpr int readOnly = ApplicationCommandInfo::readOnlyInKeyEditor;
    constexpr int hidden = ApplicationCommandInfo::hiddenFromKeyEditor;

    struct Key
    {
        int code = 0; // 0: none
        int modifiers = 0;
    };

    // One command: its short name (and description, when it has one of its
    // own), category, default keys, flags and enable rule. Undo and Redo add
    // the undo manager's description to their names.
    struct Command
    {
        CommandID id;
        const char* name;
        const char* description; // nullptr: the name
        const char* category;
        Key key1, key2;
        int flags;
        Rule rule;
    };

    const Command commands[] = {
        { autoSplit, "Auto Split", nullptr, "Edit", { '/', ctrl }, {}, 0, Rule::courseOpen },
        { manualSplit, "Manual Split", nullptr, "Edit", { 's', 0 }, {}, 0, Rule::courseOpen },
        { merge, "Merge", nullptr, "Edit", { '=', 0 }, {}, 0, Rule::courseOpen },
        { removeSentence, "Remove", nullptr, "Edit", { KeyPress::deleteKey, 0 }, { KeyPress::backspaceKey, 0 }, 0, Rule::courseOpen },
        { interpretCurrentSentence, "Interpret current sentence", nullptr, "Course", { 'r', 0 }, {}, 0, Rule::due },
        { translationCurrentSentence, "Translation current sentence", nullptr, "Course", { 't', 0 }, {}, 0, Rule::dueUnanswered },
        { joinExitReview, "Join / exit review", nullptr, "Course", { 'j', ctrl }, {}, 0, Rule::courseOpen },
        { showOriginalText, "Show original text", nullptr, "Course", { 'g', ctrl }, {}, 0, Rule::due },
        { replayCurrentSentence, "Replay current sentence", nullptr, "Course", { 'f', ctrl }, {}, 0, Rule::always },
        { generateCourseware, "Generate courseware", nullptr, "Course", { KeyPress::F12Key, 0 }, {}, 0, Rule::courseOpen },
        { enterSwitchInput, "Enter/switch input status", nullptr, "Edit", { KeyPress::returnKey, 0 }, { KeyPress::tabKey, ctrl }, 0, Rule::learning },
        { dictateOn, "Dictate on", nullptr, "", {}, {}, hidden, Rule::courseOpen },
        { dictateOff, "Dictate off", nullptr, "", {}, {}, hidden, Rule::courseOpen },
        { startAhead005, "0.05s ahead of the start time", nullptr, "Edit", { '`', ctrl }, {}, 0, Rule::courseOpen },
        { startAhead01, "0.1s ahead of the start time", nullptr, "Edit", { '1', ctrl }, {}, 0, Rule::courseOpen },
        { startAhead02, "0.2s ahead of the start time", nullptr, "Edit", { '2', ctrl }, {}, 0, Rule::courseOpen },
        { startAhead03, "0.3s ahead of the start time", nullptr, "Edit", { '3', ctrl }, {}, 0, Rule::courseOpen },
        { startAhead05, "0.5s ahead of the start time", nullptr, "Edit", { '5', ctrl }, {}, 0, Rule::courseOpen },
        { startDelayed005, "Start time delayed 0.05s", nullptr, "Edit", { '`', ctrl | shift }, {}, 0, Rule::shortenable },
        { startDelayed01, "Start time delayed 0.1s", nullptr, "Edit", { '1', ctrl | shift }, {}, 0, Rule::shortenable },
        { startDelayed02, "Start time delayed 0.2s", nullptr, "Edit", { '2', ctrl | shift }, {}, 0, Rule::shortenable },
        { startDelayed03, "Start time delayed 0.3s", nullptr, "Edit", { '3', ctrl | shift }, {}, 0, Rule::shortenable },
        { startDelayed05, "Start time delayed 0.5s", nullptr, "Edit", { '5', ctrl | shift }, {}, 0, Rule::shortenable },
        { endAhead005, "0.05s ahead of the end of time", nullptr, "Edit", { '`', alt }, {}, 0, Rule::shortenable },
        { endAhead01, "0.1s ahead of the end of time", nullptr, "Edit", { '1', alt }, {}, 0, Rule::shortenable },
        { endAhead02, "0.2s ahead of the end of time", nullptr, "Edit", { '2', alt }, {}, 0, Rule::shortenable },
        { endAhead03, "0.3s ahead of the end of time", nullptr, "Edit", { '3', alt }, {}, 0, Rule::shortenable },
        { endAhead05, "0.5s ahead of the end of time", nullptr, "Edit", { '5', alt }, {}, 0, Rule::shortenable },
        { endDelayed005, "End time delayed 0.05s", nullptr, "Edit", { '`', alt | shift }, {}, 0, Rule::courseOpen },
        { endDelayed01, "End time delayed 0.1s", nullptr, "Edit", { '1', alt | shift }, {}, 0, Rule::courseOpen },
        { endDelayed02, "End time delayed 0.2s", nullptr, "Edit", { '2', alt | shift }, {}, 0, Rule::courseOpen },
        { endDelayed03, "End time delayed 0.3s", nullptr, "Edit", { '3', alt | shift }, {}, 0, Rule::courseOpen },
        { endDelayed05, "End time delayed 0.5s", nullptr, "Edit", { '5', alt | shift }, {}, 0, Rule::courseOpen },
        { undo, "Undo", "Undo action", "Edit", { 'z', ctrl }, {}, readOnly, Rule::canUndo },
        { redo, "Redo", "Redo action", "Edit", { 'y', ctrl }, {}, readOnly, Rule::canRedo },
        { giveUpCourse, "Give up current course", nullptr, "Course", { KeyPress::F3Key, 0 }, {}, 0, Rule::learning },
        { popupSystemMenu, "Popup system menu", nullptr, "Application", { 'p', ctrl }, {}, 0, Rule::always },
        { preferences, "Preferences", nullptr, "Application", { ',', ctrl }, {}, 0, Rule::always },
        { setupAudioDevices, "Setup audio devices", nullptr, "Application", { 'd', ctrl }, {}, 0, Rule::always },
        { editShortcuts, "View and edit shortcuts", nullptr, "Application", { 'k', ctrl }, {}, 0, Rule::always },
        { statisticsInfo, "Statistics info", nullptr, "Application", { 'i', ctrl }, {}, 0, Rule::always },
        { aboutWindow, "About this application", "Open about window", "Application", { KeyPress::F8Key, 0 }, {}, 0, Rule::always },
        { faq, "FAQ", nullptr, "Application", { KeyPress::F10Key, 0 }, {}, 0, Rule::always },
        { helpDocument, "Help document", nullptr, "Application", { KeyPress::F1Key, 0 }, {}, 0, Rule::always },
        { shareAndDiscuss, "Share and discuss", nullptr, "Application", { KeyPress::F11Key, 0 }, {}, 0, Rule::shareAddress },
        { coursesManager, "Courses manager", nullptr, "Course", { 'm', ctrl }, {}, 0, Rule::always },
        { browseTodaysMobileFolder, "Browse today's LRF", nullptr, "Course", { KeyPress::F7Key, 0 }, {}, 0, Rule::always },
        { takeNotes, "Take notes and retell", nullptr, "Edit", { KeyPress::F4Key, 0 }, {}, 0, Rule::courseOpen },
        { audioEffects, "Set audio effects and loop mode", nullptr, "Edit", { KeyPress::F5Key, 0 }, {}, 0, Rule::courseOpen },
        { archiveCourse, "Archive the course", nullptr, "Course", { KeyPress::F2Key, 0 }, {}, 0, Rule::archivable },
        { rebuildMobileFile, "Rebuild mobile audio file", nullptr, "Course", { 'b', ctrl }, {}, 0, Rule::reviewing },
        { newCourse, "New course", "Load audio file to learn", "Course", { 'n', ctrl }, {}, 0, Rule::newCourseAllowed },
        { reviewCourse, "Review course", nullptr, "Course", { 'r', ctrl }, {}, 0, Rule::reviewAllowed },
        { playStop, "Play/Stop", nullptr, "Play", { KeyPress::spaceKey, 0 }, {}, readOnly, Rule::courseOpen },
        { sentenceLoop, "On/off sentence loop", nullptr, "Play", { 'l', ctrl }, {}, 0, Rule::courseOpen },
        { courseLoop, "On/off course loop", nullptr, "Play", { 'e', ctrl }, {}, 0, Rule::courseOpen },
        { goToSentenceStart, "Go to start of current sentence", nullptr, "Play", { KeyPress::homeKey, 0 }, {}, 0, Rule::courseOpen },
        { goToCourseStart, "Go to start of course", nullptr, "Play", { KeyPress::homeKey, ctrl }, {}, 0, Rule::courseOpen },
        { goToLastSentence, "Go to last sentence", nullptr, "Play", { KeyPress::endKey, ctrl }, {}, 0, Rule::courseOpen },
        { goToPreviousSentence, "Go to previous sentence", nullptr, "Play", { KeyPress::upKey, 0 }, { KeyPress::leftKey, 0 }, 0, Rule::courseOpen },
        { goToNextSentence, "Go to next sentence", nullptr, "Play", { KeyPress::rightKey, 0 }, { KeyPress::downKey, 0 }, 0, Rule::courseOpen },
        { pageUp, "Page up", nullptr, "View", { KeyPress::pageUpKey, 0 }, {}, 0, Rule::courseOpen },
        { pageDown, "Page down", nullptr, "View", { KeyPress::pageDownKey, 0 }, {}, 0, Rule::courseOpen },
        { zoomInStrip, "Zoom in waveform area", nullptr, "View", { KeyPress::rightKey, ctrl }, {}, 0, Rule::courseOpen },
        { zoomOutStrip, "Zoom out waveform area", nullptr, "View", { KeyPress::leftKey, ctrl }, {}, 0, Rule::courseOpen },
        { zoomInPages, "Zoom in all pages", nullptr, "View", { '=', ctrl }, {}, 0, Rule::courseOpen },
        { zoomOutPages, "Zoom out all pages", nullptr, "View", { '-', ctrl }, {}, 0, Rule::courseOpen },
        { pagesNoZoom, "All pages no zoom", nullptr, "View", { '0', ctrl }, {}, 0, Rule::courseOpen },
        { pagesArrange, "Pages horizontal/vertical arrange", nullptr, "View", { 'h', ctrl }, {}, 0, Rule::courseOpen },
        { speedSlower, "Slower", "Listening speed 0.05 slower", "Play", { '[', ctrl }, {}, 0, Rule::courseOpen },
        { speedFaster, "Faster", "Listening speed 0.05 faster", "Play", { ']', ctrl }, {}, 0, Rule::courseOpen },
        { speedNormal, "Normal speed", "Listening speed back to 1.0", "Play", { '\\', ctrl }, {}, 0, Rule::courseOpen },
        { exportSubtitles, "Export subtitles", nullptr, "Course", { 'e', ctrl | shift }, {}, 0, Rule::courseOpen },
        { exportAnkiDeck, "Export to Anki deck...", "Export the sentences with their audio as an Anki deck", "Course",
          { 'a', ctrl | shift }, {}, 0, Rule::courseOpen },
        { pasteTranscript, "Paste transcript...", "Cut the sentences anew where the sentences of a pasted transcript end",
          "Course", { 'v', ctrl | shift }, {}, 0, Rule::learning },
        { newCourseWithTranscript, "New course with transcript...", "Load an audio file and the text spoken in it",
          "Course", {}, {}, 0, Rule::newCourseAllowed },
    };

    const Command* findCommand (CommandID id)
    {
        for (auto& c : commands)
            if (c.id == id)
                return &c;

        return nullptr;
    }

    // The adjust-by-seconds commands: seconds, negative for "ahead of".
    double adjustSeconds (CommandID id)
    {
        static const double amounts[] = { 0.05, 0.1, 0.2, 0.3, 0.5 };
        const int step = (int) (id - startAhead005);
        const double amount = amounts[step % 5];
        const bool ahead = (step / 5) % 2 == 0;
        return ahead ? -amount : amount;
    }
}

//==============================================================================
CommandCenter::CommandCenter (CourseController& c) : controller (c), model (c.getModel())
{
    model.addAudioListener (this);
}

CommandCenter::~CommandCenter()
{
    model.removeAudioListener (this);
    replayPlayer.reset();
}

void CommandCenter::courseAudioClosing()
{
    if (replayPlayer != nullptr)
        replayPlayer->loadReader (nullptr);
}

ApplicationCommandTarget* CommandCenter::getNextCommandTarget()
{
    return JUCEApplication::getInstance();
}

void CommandCenter::getAllCommands (Array<CommandID>& ids)
{
    ids.addArray ({ newCourse, newCourseWithTranscript, giveUpCourse, joinExitReview, archiveCourse, generateCourseware, reviewCourse,
                    interpretCurrentSentence, translationCurrentSentence, showOriginalText, replayCurrentSentence,
                    coursesManager, browseTodaysMobileFolder, rebuildMobileFile, exportSubtitles, exportAnkiDeck, pasteTranscript, undo, redo,
                    autoSplit, manualSplit, merge, removeSentence });

    for (CommandID id = startAhead005; id <= endDelayed05; ++id)
        ids.add (id);

    ids.addArray ({ enterSwitchInput, dictateOn, dictateOff, takeNotes, audioEffects,
                    playStop, sentenceLoop, courseLoop, speedSlower, speedFaster, speedNormal,
                    goToSentenceStart, goToCourseStart,
                    goToPreviousSentence, goToNextSentence, goToLastSentence,
                    pageUp, pageDown, zoomInStrip, zoomOutStrip, zoomInPages, zoomOutPages, pagesNoZoom, pagesArrange,
                    popupSystemMenu, preferences, setupAudioDevices, editShortcuts, statisticsInfo,
                    helpDocument, aboutWindow, faq, shareAndDiscuss });
}

void CommandCenter::getCommandInfo (CommandID id, ApplicationCommandInfo& result)
{
    auto* command = findCommand (id);

    if (command == nullptr)
        return;

    // "FAQ" reads the same in every language.
    String name = id == faq ? String (command->name) : TRANS (command->name);
    const String description = command->description != nullptr ? TRANS (command->description) : name;

    if (undoManager != nullptr && id == undo)
        name << " " << undoManager->getUndoDescription();
    else if (undoManager != nullptr && id == redo)
        name << " " << undoManager->getRedoDescription();

    const String category (command->category);
    result.setInfo (name, description, category.isEmpty() ? category : TRANS (category), command->flags);

    for (auto& key : { command->key1, command->key2 })
        if (key.code != 0)
            result.addDefaultKeypress (key.code, ModifierKeys (key.modifiers));

    result.setActive (isRuleMet (command->rule));
}

CommandCenter::Rule CommandCenter::getRule (CommandID id)
{
    auto* command = findCommand (id);
    return command != nullptr ? command->rule : Rule::always;
}

bool CommandCenter::isRuleMet (Rule rule) const
{
    const bool open = model.isCourseOpen();
    const bool learning = open && model.isLearningMode();
    const bool reviewing = open && ! model.isLearningMode();
    const int index = model.getCurrentIndex();

    switch (rule)
    {
        case Rule::always:      return true;
        case Rule::courseOpen:  return open;
        case Rule::learning:    return learning;
        case Rule::reviewing:   return reviewing;

        case Rule::newCourseAllowed:
            return ! open && controller.getDueCourses().size() < (systemData != nullptr ? systemData->atLeastUnreview : 1);

        case Rule::reviewAllowed:
            return ! open && ! controller.getDueCourses().isEmpty();

        case Rule::shortenable:
        {
            auto* block = model.getThumbSentences()[index];
            return open && block != nullptr && block->getWidth() > 30
                   && model.getSentenceLengthSamples (index) / courseSampleRate > 0.3;
        }

        case Rule::dueUnanswered:
            return model.getSentenceState (index) == CourseModel::dueUnanswered;

        case Rule::due:
        {
            const int state = model.getSentenceState (index);
            return state == CourseModel::dueUnanswered || state == CourseModel::dueAnswered;
        }

        case Rule::canUndo:  return undoManager != nullptr && undoManager->canUndo();
        case Rule::canRedo:  return undoManager != nullptr && undoManager->canRedo();

        case Rule::archivable:
            return learning
                   || (reviewing && ((systemData != nullptr && ! systemData->transWhenReview) || ! model.hasDueSentences()));

        case Rule::shareAddress:
            return systemData != nullptr && Dialogs::isWebAddress (systemData->shareAndDiscussUrl);
    }

    return false;
}

//==============================================================================
bool CommandCenter::perform (const InvocationInfo& info)
{
    auto* strip = controller.getStripContainer();
    auto* pages = controller.getPagesContainer();
    const auto id = info.commandID;

    // Steps gathered from a held key land before any other command acts.
    if (id != goToNextSentence && id != goToPreviousSentence)
        controller.settleSteps();

    const int index = model.getCurrentIndex();

    if (id >= startAhead005 && id <= endDelayed05)
    {
        adjustCurrentSentence (id);
        return true;
    }

    switch (id)
    {
        case autoSplit:       model.autoSplitCurrentSentence(); break;
        case manualSplit:     splitAtCursor(); break;
        case merge:           model.mergeWithNext (index); break;
        case removeSentence:  model.removeSentence (index); break;

        case interpretCurrentSentence:  showInterpretDialog(); break;

        case translationCurrentSentence:  model.focusCurrentDictation(); break;
        case joinExitReview:              model.toggleNeedReview(); break;
        case showOriginalText:            showOriginTextDialog(); break;
        case replayCurrentSentence:       replaySentence(); break;
        case generateCourseware:          controller.generateCourseware(); break;

        case enterSwitchInput:
            if (auto* card = model.getPageSentences()[index])
                card->switchTextEditor();
            break;

        case dictateOn:   controller.dictateOn(); break;
        case dictateOff:  controller.dictateOff(); break;

        case undo:  if (undoManager != nullptr) undoManager->undo(); break;
        case redo:  if (undoManager != nullptr) undoManager->redo(); break;

        case giveUpCourse:       controller.giveUpCourse(); break;
        case popupSystemMenu:    showSystemMenu(); break;
        case preferences:        controller.togglePreferences(); break;
        case setupAudioDevices:  showAudioDeviceSetup(); break;
        case editShortcuts:      showShortcutsEditor(); break;

        case statisticsInfo:
            if (systemData != nullptr)
                Statistics::showStatisticsBox (*systemData);
            break;

        case aboutWindow:  AnimateSplash::open(); break;

        case faq:              openHelp (true); break;
        case helpDocument:     openHelp (false); break;
        case shareAndDiscuss:  Dialogs::openWebPage (systemData != nullptr ? systemData->shareAndDiscussUrl : String()); break;

        case coursesManager:
            stopPlayer();
            runDialog (TRANS ("Courses manager"), new CourseManagerPanel(), false);
            break;

        case browseTodaysMobileFolder:  MobileFile::browseTodayMobileFolder (&controller.getPlayer()); break;
        case takeNotes:                 controller.toggleNoteBook(); break;

        case audioEffects:
            if (auto* mixer = controller.getMixerPanel())
                mixer->toggleVisible();
            break;

        case archiveCourse:
            stopPlayer();

            if (model.isLearningMode())
                controller.archiveCourse();
            else
                controller.finishReview();
            break;

        case rebuildMobileFile:  askToRebuildMobileFile(); break;
        case exportSubtitles:    exportCourseSubtitles(); break;
        case exportAnkiDeck:
            if (model.isCourseOpen())
            {
                stopPlayer();
                AnkiExportDialog::exportCourse (model.getCourseTree(), model.getCourseFile().getFileNameWithoutExtension(),
                                                model.getAudioReader());
            }
            break;
        case newCourse:          controller.chooseAndOpenFile(); break;
        case newCourseWithTranscript:  controller.chooseAndOpenWithTranscript(); break;
        case pasteTranscript:    controller.pasteTranscript(); break;
        case reviewCourse:       controller.openNextDueCourse(); break;
        case playStop:           controller.togglePlayback(); break;
        case sentenceLoop:       toggleLoop (true); break;
        case courseLoop:         toggleLoop (false); break;
        case speedSlower:        controller.changePlaybackSpeed (-0.05); break;
        case speedFaster:        controller.changePlaybackSpeed (0.05); break;
        case speedNormal:        controller.setPlaybackSpeed (1.0); break;

        case goToSentenceStart:     controller.goToStartOfCurrentSentence(); break;
        case goToCourseStart:       controller.goToFirstSentence(); break;
        case goToLastSentence:      controller.goToLastSentence(); break;
        case goToPreviousSentence:  controller.stepSentence (-1); break;
        case goToNextSentence:      controller.stepSentence (1); break;
        case pageUp:                controller.pageUp(); break;
        case pageDown:              controller.pageDown(); break;

        case zoomInStrip:
        case zoomOutStrip:
            if (strip != nullptr)
                strip->zoomStrip (id == zoomInStrip, strip->getCursorX() + 1);
            break;

        case zoomInPages:
        case zoomOutPages:
            if (pages != nullptr)
                pages->zoomPages (id == zoomInPages);
            break;

        case pagesNoZoom:
            if (pages != nullptr)
                pages->resetZoom();
            break;

        case pagesArrange:
            if (pages != nullptr)
                pages->toggleArrangement();
            break;

        default:
            return false;
    }

    // Undo, redo and the commands that open or close a course change what
    // is enabled (the model tells of its own edits).
    if (commandManager != nullptr)
        commandManager->commandStatusChanged();

    return true;
}

//==============================================================================
void CommandCenter::stopPlayer()
{
    controller.stopPlayback();
}

void CommandCenter::splitAtCursor()
{
    auto* strip = controller.getStripContainer();
    const int index = model.getCurrentIndex();
    auto* block = model.getThumbSentences()[index];

    if (strip == nullptr || block == nullptr)
        return;

    model.splitSentence (index, StripGeometry::pixelsToSamples (strip->getCursorX() - block->getX() + 1));
}

void CommandCenter::adjustCurrentSentence (CommandID id)
{
    const int delta = roundToInt (adjustSeconds (id) * courseSampleRate);

    if (id <= startDelayed05)
        model.moveCurrentStart (delta);
    else
        model.moveCurrentEnd (delta);
}

void CommandCenter::toggleLoop (bool sentence)
{
    auto* mixer = controller.getMixerPanel();

    if (mixer == nullptr)
        return;

    // As a click on the mixer window's button: the loop values reach the
    // controller and the loop picture follows.
    if (sentence)
        mixer->toggleSentenceLoop();
    else
        mixer->toggleCourseLoop();

    controller.updateLoopIndicators();
}

void CommandCenter::showInterpretDialog()
{
    stopPlayer();
    const int index = model.getCurrentIndex();

    if (! isPositiveAndBelow (index, model.getNumSentences()))
        return;

    // Where the learner left the dialog, for as long as the program runs.
    static String windowState;

    DialogWindow::LaunchOptions options;
    Dialogs::prepareDialogOptions (options, TRANS ("Interpret and contrast audition"),
                                   new InterpretComponent (model, index, &controller));
    options.resizable = false;
    Dialogs::runModalDialog (options, windowState);
}

int CommandCenter::runDialog (const String& title, Component* content, bool resizable)
{
    Dialogs::prepareDialogOptions (dialogOptions, title, content);
    dialogOptions.resizable = resizable;
    dialogOptions.useBottomRightCornerResizer = false;
    return Dialogs::runModalDialog (dialogOptions);
}

void CommandCenter::retranslateCommands (ApplicationCommandManager& manager)
{
    auto* keys = manager.getKeyMappings();
    const auto mappings = keys->createXml (false);

    manager.clearCommands();

    for (auto* target = manager.getFirstCommandTarget (0); target != nullptr; target = target->getNextCommandTarget())
        manager.registerAllCommandsForTarget (target);

    if (mappings != nullptr)
        keys->restoreFromXml (*mappings);
}

//==============================================================================
PopupMenu CommandCenter::createSystemMenu()
{
    PopupMenu menu;

    if (commandManager == nullptr)
        return menu;

    auto add = [&menu] (std::initializer_list<CommandID> ids)
    {
        for (auto id : ids)
            menu.addCommandItem (commandManager, id);
    };

    add ({ newCourse, newCourseWithTranscript, reviewCourse });
    menu.addSeparator();
    add ({ archiveCourse, giveUpCourse, generateCourseware, exportSubtitles, exportAnkiDeck, pasteTranscript });
    menu.addSeparator();
    add ({ rebuildMobileFile, browseTodaysMobileFolder });
    menu.addSeparator();

    PopupMenu setup;
    for (auto id : { preferences, setupAudioDevices, editShortcuts })
        setup.addCommandItem (commandManager, id);
    menu.addSubMenu (TRANS ("System setup"), setup);

    add ({ coursesManager, statisticsInfo });
    menu.addSeparator();
    add ({ faq, helpDocument, shareAndDiscuss });
    menu.addSeparator();
    menu.addItem (officialWebsiteItem, TRANS ("Official Website"),
                  systemData != nullptr && Dialogs::isWebAddress (systemData->officialWebsiteUrl));
    add ({ aboutWindow });
    menu.addSeparator();
    menu.addCommandItem (commandManager, StandardApplicationCommandIDs::quit);

    ShortcutText::describeCommandKeys (menu);
    return menu;
}

void CommandCenter::showSystemMenu()
{
    if (Dialogs::showMenu (createSystemMenu()) == officialWebsiteItem)
        Dialogs::openWebPage (systemData != nullptr ? systemData->officialWebsiteUrl : String());
}

//==============================================================================
void CommandCenter::openHelp (bool faqSection)
{
    // A web address in the settings ("HelpDocumentUrl", "FaqUrl") is opened
    // instead of the help document shipped with the program.
    const auto address = systemData == nullptr ? String()
                                               : faqSection ? systemData->faqUrl : systemData->helpDocumentUrl;

    if (Dialogs::isWebAddress (address))
        Dialogs::openWebPage (address);
    else
        HelpDocument::open (systemData != nullptr ? systemData->language : 1, faqSection);
}

void CommandCenter::showAudioDeviceSetup()
{
    if (deviceManager == nullptr)
        return;

    stopPlayer();

    runDialog (TRANS ("Setup audio devices"), AudioDeviceChoice::createSelector (*deviceManager).release());

    if (systemData != nullptr)
    {
        auto state = deviceManager->createStateXml();
        systemData->setSettingXml ("AudioDeviceState", state.get());
        systemData->audioDeviceState = std::move (state);
    }
}

void CommandCenter::showShortcutsEditor()
{
    if (commandManager == nullptr)
        return;

    auto* keys = commandManager->getKeyMappings();
    auto* editor = new KeyMappingEditor (*keys);
    editor->setSize (550, 500);
    runDialog (TRANS ("View and edit shortcuts"), editor);

    if (systemData != nullptr)
    {
        // Only what differs from the default keys is kept.
        auto differences = keys->createXml (true);
        systemData->setSettingXml ("UserKeyMapping", differences.get());
        systemData->userKeyMapping = std::move (differences);
    }
}

void CommandCenter::showOriginTextDialog()
{
    const int index = model.getCurrentIndex();

    if (index < 0 || index >= model.getNumSentences())
        return;

    runDialog (TRANS ("Origin text"), new ShowOriginTextComponent (model, index));
}

void CommandCenter::replaySentence()
{
    auto reader = model.createSentenceReader (model.getCurrentIndex());

    if (reader == nullptr)
        return;

    if (replayPlayer == nullptr)
        replayPlayer = std::make_unique<AudioDataPlayer>();

    replayPlayer->loadReader (reader.release());
    replayPlayer->play();
}

void CommandCenter::askToRebuildMobileFile()
{
    stopPlayer();

    if (Dialogs::askToDestroy (MessageBoxIconType::QuestionIcon, TRANS ("Confirm"),
                               TRANS ("Are you sure you want to rebuild the mobile audio file of this course?")
                                   + "\r\n\r\n" + TRANS ("This action can't undo and the old one will be replaced.")))
        controller.generateMobileFile();
}

void CommandCenter::exportCourseSubtitles()
{
    auto* reader = model.getAudioReader();

    if (! model.isCourseOpen() || reader == nullptr)
        return;

    // Beside the recording while it is learned (where the next import of it
    // finds them); a reviewed course plays audio of its own, so then the
    // documents folder.
    const auto& course = model.getCourseTree();
    const auto recording = course[CourseIds::AudioFile].toString();
    const auto initial = model.isLearningMode() && File::isAbsolutePath (recording)
                             ? File (recording).withFileExtension ("srt")
                             : File::getSpecialLocation (File::userDocumentsDirectory)
                                   .getChildFile (File::createLegalFileName (course[CourseIds::CourseName].toString()) + ".srt");

    // Never the subtitles the course came from: a new name beside them.
    auto target = Dialogs::chooseFileToSave (TRANS ("Export subtitles"),
                                             initial.exists() ? initial.getNonexistentSibling (false) : initial,
                                             "*.srt;*.vtt;*.lrc");

    if (target == File())
        return;

    auto format = SubtitleWriter::formatOf (target.getFileExtension());

    if (! format)
    {
        format = SubtitleWriter::Format::srt;
        target = target.getSiblingFile (target.getFileName() + ".srt");
    }

    String error;

    if (! SubtitleWriter::writeCourse (course, reader->sampleRate, *format, target, &error))
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"),
                              TRANS ("Export subtitles failed!") + "\r\n\r\n" + target.getFullPathName()
                                  + (error.isNotEmpty() ? "\r\n" + error : String()));
    else if (auto* window = controller.getWindow())
        window->showStatusNote (TRANS ("Subtitles saved: %1").replace ("%1", target.getFullPathName()));
}
