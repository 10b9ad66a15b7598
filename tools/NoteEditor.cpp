#include "tools/NoteEditor.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "base/CommandIds.h"
#include "base/InterfaceTypeface.h"
#include "audio/AudioDataPlayer.h"
#include "audio/AudioRecorder.h"
#include "audio/RecordingThumbnail.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseModel.h"
#include "base/SafeFileWriter.h"
#include "views/PageSentence.h"

using namespace CourseIds;

const Colour NoteEditor::idleColour (0xffff0000);
const Colour NoteEditor::recordingColour (0xff008000);

namespace
{
    const Colour editorBackground (0xffa0cd89);
    const String zeroTime ("0:00.00");

    // Notes mix English and Chinese in every interface language: a Chinese
    // typeface of the interface's script, which draws Latin letters too, at
    // the letter size of the English interface's text of `height`.
    Font noteFont (float height)
    {
        const auto language = InterfaceTypeface::getInterfaceLanguage() == 3 ? 3 : 2;
        const auto& installed = InterfaceTypeface::getInstalledTypefaceNames();
        const auto chinese = InterfaceTypeface::chooseTypefaceName (language, "zh", installed);
        const auto english = InterfaceTypeface::chooseTypefaceName (1, "en", installed);
        return Font (chinese, InterfaceTypeface::heightForSameLetters (height, InterfaceTypeface::getCapitalHeight (english),
                                                                        InterfaceTypeface::getCapitalHeight (chinese)),
                     Font::plain);
    }

    std::unique_ptr<TextEditor> makeEditor (Component& parent, bool multiLine)
    {
        auto e = std::make_unique<TextEditor>();
        e->setMultiLine (multiLine, true);
        e->setReturnKeyStartsNewLine (multiLine);
        e->setScrollbarsShown (multiLine);
        e->setScrollBarThickness (12);
        e->setColour (TextEditor::backgroundColourId, editorBackground);
        e->setFont (noteFont (20.0f));
        parent.addAndMakeVisible (*e);
        return e;
    }

    std::unique_ptr<TextButton> makeButton (Component& parent, Button::Listener& listener, const String& text)
    {
        auto b = std::make_unique<TextButton> (text);
        b->addListener (&listener);
        parent.addAndMakeVisible (*b);
        return b;
    }

    std::unique_ptr<Label> makeTimeLabel (Component& parent, Justification justification)
    {
        auto l = std::make_unique<Label> (String(), zeroTime);
        l->setFont (Font (18.0f));
        l->setJustificationType (justification);
        parent.addAndMakeVisible (*l);
        return l;
    }

    std::unique_ptr<Slider> makeSlider (Component& parent, Slider::Listener& listener)
    {
        auto s = std::make_unique<Slider>();
        s->setSliderStyle (Slider::LinearHorizontal);
        s->setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
        s->setRange (0.0, 1.0, 0.005);
        s->addListener (&listener);
        parent.addAndMakeVisible (*s);
        return s;
    }

    bool holdsRecording (const File& f) { return f.existsAsFile() && f.getSize() > 4; }

    bool isWhiteSpace (juce_wchar c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
}

NoteEditor::NoteEditor (Controller& c)
    : controller (c)
{
    setName (TRANS ("Take notes and retell"));
    setOpaque (true);

    titleEditor = makeEditor (*this, false);
    notesEditor = makeEditor (*this, true);

    recordingThumbnail = std::make_unique<RecordingThumbnail>();
    recordingThumbnail->setWaveformColour (systemData != nullptr ? systemData->areaThumbColour : Colour (0xff00ffff));
    addAndMakeVisible (*recordingThumbnail);

    recorder = std::make_unique<AudioRecorder> (recordingThumbnail->getAudioThumbnail());
    player = std::make_unique<AudioDataPlayer>();

    okButton = makeButton (*this, *this, TRANS ("OK"));
    cancelButton = makeButton (*this, *this, TRANS ("Cancel"));

    bookLabel = std::make_unique<Label> (String(), TRANS ("Course Note Book"));
    bookLabel->setFont (Font (23.0f));
    bookLabel->setJustificationType (Justification::centredLeft);
    bookLabel->setColour (Label::textColourId, Colour (0xff505050));
    addAndMakeVisible (*bookLabel);

    retellGroup = std::make_unique<GroupComponent> (String(), TRANS ("Retell"));
    addAndMakeVisible (*retellGroup);
    inputModeGroup = std::make_unique<GroupComponent> (String(), TRANS ("Input mode"));
    addAndMakeVisible (*inputModeGroup);

    retellSlider = makeSlider (*this, *this);
    recordingSlider = makeSlider (*this, *this);

    playRetellButton = makeButton (*this, *this, TRANS ("Play"));
    saveAsButton = makeButton (*this, *this, TRANS ("Save as"));
    replaceButton = makeButton (*this, *this, TRANS ("Replace"));
    playRecordingButton = makeButton (*this, *this, TRANS ("Play"));
    deleteButton = makeButton (*this, *this, TRANS ("Delete"));
    recordButton = makeButton (*this, *this, {});
    recordButton->setTooltip (TRANS ("Retell record"));
    recordButton->setColour (TextButton::buttonColourId, idleColour);

    retellTimeLabel = makeTimeLabel (*this, Justification::centredLeft);
    retellLengthLabel = makeTimeLabel (*this, Justification::centredRight);
    recordingTimeLabel = makeTimeLabel (*this, Justification::centredLeft);
    recordingLengthLabel = makeTimeLabel (*this, Justification::centredRight);

    playSentenceButton = makeButton (*this, *this, TRANS ("Play current sentence"));
    inputSelectedButton = makeButton (*this, *this, TRANS ("Input selected text"));
    previousButton = makeButton (*this, *this, TRANS ("Previous"));
    nextButton = makeButton (*this, *this, TRANS ("Next"));

    int order = 0;

    for (Component* focus : { (Component*) titleEditor.get(), (Component*) retellSlider.get(),
                              (Component*) playRetellButton.get(), (Component*) saveAsButton.get(),
                              (Component*) deleteButton.get(), (Component*) recordingSlider.get(),
                              (Component*) replaceButton.get(), (Component*) playRecordingButton.get(),
                              (Component*) recordButton.get(), (Component*) okButton.get(),
                              (Component*) cancelButton.get() })
        focus->setExplicitFocusOrder (++order);

    // The course's retell recording; a course without one gets an empty
    // file, removed again when nothing was recorded into it.
    const auto folder = SystemData::getTempFolder();
    retellFile = findRetellFile (folder);

    if (retellFile != File() && ! retellFile.exists())
        retellFile.create();

    refresh();
    inputSelectedButton->setEnabled (controller.getModel().isLearningMode());

    if (commandManager != nullptr)
    {
        keyMappings = commandManager->getKeyMappings();
        addKeyListener (keyMappings);
    }

    setSize (windowWidth, windowHeight);
}

NoteEditor::~NoteEditor()
{
    if (keyMappings != nullptr)
        removeKeyListener (keyMappings);

    stopTimer();
    player->stop();
    player->loadReader (nullptr);
    recorder->stop();

    // The recorder feeds the thumbnail: it goes first.
    recorder.reset();
    player.reset();

    CourseFiles::deleteEmptyRetell (retellFile);
}

void NoteEditor::addToDesktopAsToolWindow()
{
    setVisible (false);
    addToDesktop (ComponentPeer::windowHasTitleBar | ComponentPeer::windowHasCloseButton);
    setAlwaysOnTop (true);
    setCentreRelative (0.5f, 0.5f);
}

//==============================================================================
File NoteEditor::findRetellFile (const File& folder)
{
    if (auto existing = CourseFiles::findCourseFile (folder, TempCourseFileKind::retell); existing != File())
        return existing;

    const auto waveform = CourseFiles::findCourseFile (folder, TempCourseFileKind::waveform);

    if (waveform == File())
        return {};

    // The course name (17 characters) with "-retell" after it.
    auto name = waveform.getFileNameWithoutExtension();
    name = name.substring (0, 17) + "-retell" + name.substring (17);
    return folder.getChildFile (name + ".ogg");
}

bool NoteEditor::replaceRetell (const File& take, const File& retell, String* errorText)
{
    if (! take.existsAsFile())
    {
        if (errorText != nullptr)
            *errorText = TRANS ("There is no recording to keep.");

        return false;
    }

    if (! SafeFileWriter::copyFile (take, retell, errorText))
        return false;

    take.deleteFile();
    return true;
}

String NoteEditor::cleanInputText (const String& selected)
{
    return selected.replace ("&#160;", " ").replace ("&#10;", {}).trim();
}

NoteEditor::Chunk NoteEditor::findNextChunk (const String& notes, int caret)
{
    Chunk chunk;
    caret = jlimit (0, notes.length(), caret);

    int end = caret;

    while (end < notes.length() && isWhiteSpace (notes[end]))
        ++end;

    chunk.text = notes.substring (0, caret) + notes.substring (end);

    const auto next = chunk.text.substring (caret, caret + 120);
    int a = 120;

    for (auto* terminator : { "?", ";", ":", "!", ".", "," })
    {
        const int found = next.indexOf (terminator);

        if (found >= 0)
        {
            a = found;
            break;
        }
    }

    if (next.containsChar ('"'))
        a += 1;
    else if (next.contains ("..."))
        a += 2;

    chunk.range = Range<int> (caret, jmin (chunk.text.length(), caret + a + 1));
    return chunk;
}

//==============================================================================
void NoteEditor::showForCourse()
{
    auto& model = controller.getModel();
    const auto notes = model.getSentenceProperty (-1, Notes).toString();
    const auto title = model.getSentenceProperty (-1, CourseName).toString();

    notesEditor->setText (notes, false);
    titleEditor->setText (title, false);
    titleAtOpen = title;
    notesAtOpen = notes;

    refresh();
    inputSelectedButton->setEnabled (model.isLearningMode());
    setVisible (true);
    toFront (true);

    titleEditor->grabKeyboardFocus();
    titleEditor->setCaretPosition (titleEditor->getTotalNumChars());
}

bool NoteEditor::hasChanges() const
{
    return titleEditor->getText().trim() != titleAtOpen || notesEditor->getText().trim() != notesAtOpen;
}

void NoteEditor::requestClose()
{
    if (hasChanges()
        && Dialogs::askOkCancel (MessageBoxIconType::QuestionIcon, TRANS ("Confirm"),
                                 TRANS ("Notes and/or title has been changed, do you want to save?"),
                                 TRANS ("Save"), TRANS ("Discard")))
    {
        stopRecorder();
        save();
        return;
    }

    // The notes' changes are discarded: so are the texts they handed over.
    auto& model = controller.getModel();

    for (auto it = handedOver.rbegin(); it != handedOver.rend(); ++it)
        if (auto* card = dynamic_cast<PageSentence*> (model.getPageSentences()[it->first]))
            card->setForeignText (it->second, true);

    setVisible (false);
    clear();
}

void NoteEditor::save()
{
    if (hasChanges())
    {
        auto& model = controller.getModel();

        undoManager->beginNewTransaction (TRANS ("Edit course title and notes"));
        model.setSentenceProperty (-1, CourseName, titleEditor->getText().trim(), true);
        model.setSentenceProperty (-1, Notes, notesEditor->getText().trim(), true);
        undoManager->beginNewTransaction();
    }

    setVisible (false);
    controller.updateNoteIndicator();
    clear();
}

void NoteEditor::clear()
{
    // (TextEditor::clear would leave the editor's text value behind, which
    // comes back at the next setText of an empty text.)
    titleEditor->setText ({}, false);
    notesEditor->setText ({}, false);
    titleAtOpen.clear();
    notesAtOpen.clear();
    handedOver.clear();
    stopTimer();
    stopPlayerAndUnload();
    stopRecorder();
}

void NoteEditor::stopRecorder()
{
    recorder->stop();
    recordButton->setColour (TextButton::buttonColourId, idleColour);
    recording = false;
    recordingThumbnail->setShowWholeRecording (true);
    recordingThumbnail->repaint();
}

void NoteEditor::stopPlayerAndUnload()
{
    player->stop();
    player->loadReader (nullptr);
    playRetellButton->setButtonText (TRANS ("Play"));
    playRecordingButton->setButtonText (TRANS ("Play"));
}

void NoteEditor::enableRetellControls (bool enabled)
{
    for (Component* c : { (Component*) retellTimeLabel.get(), (Component*) retellLengthLabel.get(),
                          (Component*) retellSlider.get(), (Component*) playRetellButton.get(),
                          (Component*) saveAsButton.get(), (Component*) deleteButton.get() })
        c->setEnabled (enabled);
}

void NoteEditor::enableRecordingControls (bool enabled)
{
    for (Component* c : { (Component*) recordingTimeLabel.get(), (Component*) recordingLengthLabel.get(),
                          (Component*) recordingSlider.get(), (Component*) replaceButton.get(),
                          (Component*) playRecordingButton.get() })
        c->setEnabled (enabled);
}

void NoteEditor::refresh()
{
    recordButton->setEnabled (true);

    const bool hasRetell = holdsRecording (retellFile);

    if (hasRetell)
    {
        player->loadFile (retellFile);
        retellLengthLabel->setText (CourseDates::formatTimeText (player->getTransport().getLengthInSeconds()),
                                    dontSendNotification);
    }

    enableRetellControls (hasRetell);

    const auto& take = recorder->getTempFile();
    const bool hasTake = ! recording && holdsRecording (take);

    if (hasTake)
    {
        player->loadFile (take);
        recordingLengthLabel->setText (CourseDates::formatTimeText (player->getTransport().getLengthInSeconds()),
                                       dontSendNotification);
    }

    enableRecordingControls (hasTake);
}

//==============================================================================
void NoteEditor::paint (Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (Colour (0xffaaaaaa));
    g.setColour (Colour (0xff333333));
    g.fillRoundedRectangle (Rectangle<int> (3, h - 190, w - 6, 45).toFloat(), 5.0f);
}

void NoteEditor::resized()
{
    const int w = getWidth(), h = getHeight();

    titleEditor->setBounds (2, 1, w - 5, 30);
    notesEditor->setBounds (2, 33, w - 5, h - 228);
    recordingThumbnail->setBounds (3, h - 190, w - 6, 45);
    inputModeGroup->setBounds (4, h - 140, 230, 105);
    inputSelectedButton->setBounds (17, h - 123, 200, 24);
    playSentenceButton->setBounds (16, h - 94, 200, 24);
    previousButton->setBounds (16, h - 66, 95, 24);
    nextButton->setBounds (120, h - 66, 95, 24);
    retellGroup->setBounds (w - 482, h - 140, w - 253, 105);
    retellTimeLabel->setBounds (w - 467, h - 123, 80, 24);
    retellLengthLabel->setBounds (w - 334, h - 123, 80, 24);
    recordingTimeLabel->setBounds (w - 234, h - 124, 80, 24);
    recordingLengthLabel->setBounds (w - 101, h - 124, 80, 24);
    retellSlider->setBounds (w - 466, h - 103, 210, 24);
    recordingSlider->setBounds (w - 233, h - 103, 210, 24);
    playRetellButton->setBounds (w - 458, h - 76, 50, 25);
    saveAsButton->setBounds (w - 396, h - 76, 60, 25);
    deleteButton->setBounds (w - 324, h - 76, 60, 25);
    replaceButton->setBounds (w - 225, h - 76, 60, 25);
    playRecordingButton->setBounds (w - 153, h - 76, 60, 25);
    recordButton->setBounds (w - 62, h - 79, 30, 30);
    bookLabel->setBounds (15, h - 30, 223, 26);
    okButton->setBounds (w - 150, h - 30, 65, 25);
    cancelButton->setBounds (w - 80, h - 30, 65, 25);
}

void NoteEditor::userTriedToCloseWindow()
{
    requestClose();
}

//==============================================================================
TextButton& NoteEditor::getButton (ButtonId id) const
{
    switch (id)
    {
        case okButtonId:            return *okButton;
        case cancelButtonId:        return *cancelButton;
        case playRetellButtonId:    return *playRetellButton;
        case saveAsButtonId:        return *saveAsButton;
        case replaceButtonId:       return *replaceButton;
        case playRecordingButtonId: return *playRecordingButton;
        case deleteButtonId:        return *deleteButton;
        case recordButtonId:        return *recordButton;
        case playSentenceButtonId:  return *playSentenceButton;
        case inputSelectedButtonId: return *inputSelectedButton;
        case previousButtonId:      return *previousButton;
        case nextButtonId:          break;
    }

    return *nextButton;
}

void NoteEditor::press (ButtonId id)
{
    buttonClicked (&getButton (id));
}

void NoteEditor::buttonClicked (Button* b)
{
    // The window may be deleted by what a button sets off (closing the
    // course from a box, for instance).
    Component::SafePointer<NoteEditor> safeThis (this);

    if (b == okButton.get())
    {
        stopRecorder();
        save();
        return;
    }

    if (b == cancelButton.get())
    {
        stopRecorder();
        requestClose();
    }
    else if (b == playRetellButton.get())      togglePlay (true);
    else if (b == playRecordingButton.get())   togglePlay (false);
    else if (b == saveAsButton.get())          saveRetellAs();
    else if (b == replaceButton.get())         replaceWithTake();
    else if (b == deleteButton.get())          deleteRetell();
    else if (b == recordButton.get())          toggleRecording();
    else if (b == playSentenceButton.get())    replayCurrentSentenceLater();
    else if (b == inputSelectedButton.get())   inputSelectedText();
    else if (b == previousButton.get() || b == nextButton.get())
    {
        if (b == previousButton.get())
            controller.goToPreviousSentence();
        else
            controller.goToNextSentence();

        replayCurrentSentenceLater();
    }

    if (safeThis != nullptr)
        controller.updateNoteIndicator();
}

void NoteEditor::sliderValueChanged (Slider* slider)
{
    const double t = slider->getValue() * player->getTransport().getLengthInSeconds();
    player->getTransport().setPosition (t);

    auto& label = slider == retellSlider.get() ? *retellTimeLabel : *recordingTimeLabel;
    label.setText (CourseDates::formatTimeText (t), dontSendNotification);
}

//==============================================================================
void NoteEditor::stopSentencePlayer()
{
    if (controller.isPlaybackActive())
        controller.stopPlayback();
}

void NoteEditor::replayCurrentSentenceLater()
{
    if (commandManager != nullptr)
        commandManager->invoke (ApplicationCommandTarget::InvocationInfo (CommandIds::replayCurrentSentence), true);
}

void NoteEditor::togglePlay (bool retell)
{
    auto& button = retell ? *playRetellButton : *playRecordingButton;

    if (player->isPlaying())
    {
        player->stop();
        stopTimer();
        button.setButtonText (TRANS ("Play"));
        refresh();
        return;
    }

    stopSentencePlayer();

    const auto file = retell ? retellFile : recorder->getTempFile();
    auto& slider = retell ? *retellSlider : *recordingSlider;

    player->loadFile (file);
    player->getTransport().setPosition (slider.getValue() * player->getTransport().getLengthInSeconds());
    player->play();
    playingRetell = retell;
    startTimer (33);
    button.setButtonText (TRANS ("Stop"));

    for (auto* other : { playRetellButton.get(), playRecordingButton.get(), recordButton.get(), deleteButton.get(),
                         replaceButton.get(), saveAsButton.get() })
        if (other != &button)
            other->setEnabled (false);
}

void NoteEditor::toggleRecording()
{
    if (recording)
    {
        recording = false;
        stopTimer();
        stopRecorder();
        refresh();
        return;
    }

    stopSentencePlayer();
    stopTimer();
    stopPlayerAndUnload();
    recordingSlider->setValue (0.0, sendNotificationAsync);
    recordingSlider->setEnabled (false);
    recordingLengthLabel->setText (zeroTime, dontSendNotification);

    if (! recorder->startRecording())
    {
        // The recorder has said why; the window is as before.
        refresh();
        return;
    }

    recordButton->setColour (TextButton::buttonColourId, recordingColour);
    recordingThumbnail->setShowWholeRecording (false);
    recordingThumbnail->repaint();
    recording = true;
    recordStartMs = Time::getMillisecondCounter();
    startTimer (33);
    recordingLengthLabel->setEnabled (true);

    for (auto* b : { playRetellButton.get(), playRecordingButton.get(), saveAsButton.get(), replaceButton.get(),
                     deleteButton.get() })
        b->setEnabled (false);
}

void NoteEditor::replaceWithTake()
{
    stopTimer();
    stopPlayerAndUnload();

    String error;

    if (! replaceRetell (recorder->getTempFile(), retellFile, &error))
    {
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Ah oh"),
                              TRANS ("The recording could not replace the retell; the retell is kept as it was.")
                                  + "\r\n\r\n" + error);
        refresh();
        return;
    }

    recordingSlider->setValue (0.0, sendNotificationAsync);
    recordingLengthLabel->setText (zeroTime, dontSendNotification);
    refresh();
}

void NoteEditor::deleteRetell()
{
    stopTimer();
    stopPlayerAndUnload();

    if (retellFile.deleteFile())
    {
        retellSlider->setValue (0.0, sendNotificationAsync);
        retellLengthLabel->setText (zeroTime, dontSendNotification);
        recordingThumbnail->clear();
    }

    refresh();
}

void NoteEditor::saveRetellAs()
{
    const auto target = Dialogs::chooseFileToSave (TRANS ("File save as..."), File(), "*.ogg");

    if (target == File())
        return;

    String error;

    if (! SafeFileWriter::copyFile (retellFile, target, &error))
        Dialogs::showMessage (MessageBoxIconType::WarningIcon, TRANS ("Ah oh"),
                              TRANS ("The retell could not be saved.") + "\r\n\r\n" + error);
}

void NoteEditor::inputSelectedText()
{
    auto& model = controller.getModel();

    if (! model.isLearningMode())
        return;

    const auto selected = notesEditor->getHighlightedText();

    if (selected.isEmpty())
        return;

    auto* card = dynamic_cast<PageSentence*> (model.getPageSentences()[model.getCurrentIndex()]);

    if (card == nullptr)
        return;

    const int current = model.getCurrentIndex();
    const bool last = current >= model.getNumSentences() - 1;
    const auto text = cleanInputText (selected);
    const auto before = card->getForeignText();

    if (before.trim().isNotEmpty() && before != text
        && ! Dialogs::askToDestroy (MessageBoxIconType::QuestionIcon, TRANS ("Replace sentence text"),
                                    TRANS ("The current sentence already has a text:") + "\n\n" + before + "\n\n"
                                        + TRANS ("Replace it with the selected text?"),
                                    TRANS ("Replace"), TRANS ("Keep")))
        return;

    handedOver.emplace_back (current, before);
    card->setForeignText (text, true);

    // The last sentence keeps its text: no going round to the first one,
    // which the next chunk would overwrite.
    if (! last)
    {
        controller.goToNextSentence();
        replayCurrentSentenceLater();
    }

    notesEditor->insertTextAtCaret ({});

    if (last)
        return;

    const auto chunk = findNextChunk (notesEditor->getText(), notesEditor->getCaretPosition());

    if (chunk.text != notesEditor->getText())
    {
        // Only the white space at the caret goes: the rest of the notes
        // (and the learner's undo history in them) stays.
        const int caret = notesEditor->getCaretPosition();
        const int removed = notesEditor->getText().length() - chunk.text.length();
        notesEditor->setHighlightedRegion ({ caret, caret + removed });
        notesEditor->insertTextAtCaret ({});
    }

    notesEditor->setHighlightedRegion (chunk.range);
}

//==============================================================================
void NoteEditor::timerCallback()
{
    if (recording)
    {
        recordingLengthLabel->setText (CourseDates::formatTimeText ((Time::getMillisecondCounter() - recordStartMs) / 1000.0),
                                       dontSendNotification);
        return;
    }

    auto& slider = playingRetell ? *retellSlider : *recordingSlider;
    auto& label = playingRetell ? *retellTimeLabel : *recordingTimeLabel;
    auto& transport = player->getTransport();
    const double d = transport.getCurrentPosition();
    const double len = transport.getLengthInSeconds();

    label.setText (CourseDates::formatTimeText (d), dontSendNotification);
    slider.setValue (len > 0.0 ? d / len : 0.0, dontSendNotification);

    if (d >= len - 0.001)
    {
        player->stop();
        transport.setPosition (0.0);
        stopTimer();
        refresh();
        slider.setValue (0.0, dontSendNotification);
        label.setText (zeroTime, dontSendNotification);
        (playingRetell ? *playRetellButton : *playRecordingButton).setButtonText (TRANS ("Play"));
    }
}
