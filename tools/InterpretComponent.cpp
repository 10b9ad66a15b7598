#include "tools/InterpretComponent.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "audio/AudioRecorder.h"
#include "audio/RecordingThumbnail.h"
#include "course/CourseIds.h"
#include "course/CourseModel.h"

const Colour InterpretComponent::idleColour (0xffff0000);
const Colour InterpretComponent::recordingColour (0xff008000);

namespace
{
    std::unique_ptr<TextButton> makeButton (Component& parent, Button::Listener& listener, const String& text,
                                            const String& tooltip)
    {
        auto b = std::make_unique<TextButton> (text, tooltip);
        // The panel keeps the keyboard focus, so that its keys always work.
        b->setWantsKeyboardFocus (false);
        b->addListener (&listener);
        parent.addAndMakeVisible (*b);
        return b;
    }

    bool isDueState (int state)
    {
        return state == CourseModel::dueUnanswered || state == CourseModel::dueAnswered;
    }
}

InterpretComponent::InterpretComponent (CourseModel& m, int index, CourseModel::Controller* c)
    : model (&m), controller (c), courseThumbnail (&m.getThumbnail())
{
    textLabel = std::make_unique<Label>();
    textLabel->setFont (Font (25.0f));
    textLabel->setJustificationType (Justification::centred);
    textLabel->setColour (Label::textColourId, Colours::black);
    textLabel->setColour (Label::backgroundWhenEditingColourId, Colours::transparentBlack);
    textLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*textLabel);

    recordingThumbnail = std::make_unique<RecordingThumbnail>();
    recordingThumbnail->setWaveformColour (systemData != nullptr ? systemData->areaThumbColour : Colour (0xff00ffff));
    addAndMakeVisible (*recordingThumbnail);

    recorder = std::make_unique<AudioRecorder> (recordingThumbnail->getAudioThumbnail());
    player = std::make_unique<AudioDataPlayer>();
    player->addListener (this);
    model->addAudioListener (this);

    recordButton = makeButton (*this, *this, {}, TRANS ("Interpret record [R]"));
    recordButton->setColour (TextButton::buttonColourId, idleColour);
    playButton = makeButton (*this, *this, TRANS ("Play"), TRANS ("Shortcut: ") + TRANS ("Spacebar"));
    nextButton = makeButton (*this, *this, TRANS ("Next"), TRANS ("Shortcut: ") + "[N]");
    previousButton = makeButton (*this, *this, TRANS ("Previous"), TRANS ("Shortcut: ") + "[P]");
    firstButton = makeButton (*this, *this, TRANS ("First"), TRANS ("Shortcut: ") + "[F]");

    panelLabel = std::make_unique<Label> (String(), TRANS ("Interpret Panel"));
    panelLabel->setFont (Font (23.0f, Font::bold));
    panelLabel->setJustificationType (Justification::centredLeft);
    panelLabel->setColour (Label::textColourId, Colour (0xff555555));
    addAndMakeVisible (*panelLabel);

    recordingLoaded = true;
    updateButtons (false);
    showSentenceText (index);
    showSentenceRange (index);

    setWantsKeyboardFocus (true);
    setSize (panelWidth, panelHeight);
}

InterpretComponent::~InterpretComponent()
{
    model->removeAudioListener (this);
    player->removeListener (this);
    player->stop();
    player->loadReader (nullptr);
    recorder->stop();

    // The recorder feeds the thumbnail: it goes first.
    recorder.reset();
    player.reset();
}

//==============================================================================
void InterpretComponent::updateButtons (bool playEnabled)
{
    playButton->setEnabled (playEnabled && takeReady);

    const bool first = model->isCurrentFirstDue();
    firstButton->setEnabled (! first);
    previousButton->setEnabled (! first);

    int lastDue = -1;

    for (int i = model->getNumSentences(); --i >= 0;)
        if (isDueState (model->getSentenceState (i)))
        {
            lastDue = i;
            break;
        }

    nextButton->setEnabled (lastDue < 0 || model->getCurrentIndex() != lastDue);
}

void InterpretComponent::showSentenceText (int index)
{
    const bool foreign = systemData == nullptr || systemData->showForeignOnInterpret;
    const auto text = model->getSentenceProperty (index, foreign ? CourseIds::EnglishText : CourseIds::ChineseText);
    textLabel->setText (text.toString(), dontSendNotification);
}

void InterpretComponent::showSentenceRange (int index)
{
    const double rate = courseSampleRate > 0.0 ? courseSampleRate : 44100.0;
    startSeconds = index >= 1 ? model->getSentenceStart (index) / rate : 0.0;
    endSeconds = model->getSentenceEnd (index) / rate;
    repaint (getSentenceArea());
}

Rectangle<int> InterpretComponent::getSentenceArea() const
{
    return { 5, 33, getWidth() - 10, 60 };
}

//==============================================================================
void InterpretComponent::paint (Graphics& g)
{
    const int w = getWidth();
    g.fillAll (Colour (0xffaaaaaa));

    g.setColour (Colour (0xaa000000));
    g.fillRoundedRectangle (getSentenceArea().toFloat(), 5.0f);
    g.fillRoundedRectangle (Rectangle<int> (5, 95, w - 10, 60).toFloat(), 5.0f);

    g.setColour (systemData != nullptr ? systemData->pageReviewThumbColour : Colour (0xff3cb371));

    if (endSeconds > startSeconds)
        courseThumbnail->drawChannels (g, { 5, 34, w - 10, 58 }, startSeconds, endSeconds, 1.0f);
}

void InterpretComponent::resized()
{
    const int w = getWidth();
    textLabel->setBounds (2, 2, w - 4, 30);
    recordingThumbnail->setBounds (5, 95, w - 10, 60);
    panelLabel->setBounds (16, 165, 223, 26);
    firstButton->setBounds (245, 166, 80, 24);
    previousButton->setBounds (325, 166, 80, 24);
    nextButton->setBounds (405, 166, 80, 24);
    playButton->setBounds (485, 166, 70, 24);
    recordButton->setBounds (570, 159, 35, 35);
}

bool InterpretComponent::keyPressed (const KeyPress& key)
{
    // The keys act as the buttons do, and only while those are enabled.
    Button* button = nullptr;

    if (key == KeyPress ('r'))                     button = recordButton.get();
    else if (key == KeyPress (KeyPress::spaceKey)) button = playButton.get();
    else if (key == KeyPress ('n'))                button = nextButton.get();
    else if (key == KeyPress ('p'))                button = previousButton.get();
    else if (key == KeyPress ('f'))                button = firstButton.get();

    if (button == nullptr)
        return false;

    if (button->isEnabled())
        buttonClicked (button);

    return true;
}

//==============================================================================
void InterpretComponent::buttonClicked (Button* button)
{
    if (button == recordButton.get())        toggleRecording();
    else if (button == playButton.get())     togglePlayback();
    else if (button == nextButton.get())     showNeighbour (1);
    else if (button == previousButton.get()) showNeighbour (-1);
    else if (button == firstButton.get())    showFirst();
}

void InterpretComponent::toggleRecording()
{
    if (recorder->isRecording())
    {
        recorder->stop();
        recordingThumbnail->setShowWholeRecording (true);
        recordingThumbnail->repaint();
        takeReady = player->loadFile (recorder->getTempFile());
        recordingLoaded = true;
        updateButtons (true);
        recordButton->setColour (TextButton::buttonColourId, idleColour);
        return;
    }

    player->stop();
    playButton->setButtonText (TRANS ("Play"));

    // A take that can't start leaves the panel as it was (the learner has
    // been told why).
    if (! recorder->startRecording())
    {
        if (takeReady && ! recorder->getTempFile().existsAsFile())
        {
            player->loadReader (nullptr);
            takeReady = false;
        }

        updateButtons (true);
        return;
    }

    player->loadReader (nullptr);
    takeReady = false;
    playButton->setEnabled (false);
    nextButton->setEnabled (false);
    previousButton->setEnabled (false);
    firstButton->setEnabled (false);
    recordButton->setColour (TextButton::buttonColourId, recordingColour);
    recordingThumbnail->setShowWholeRecording (false);
    recordingThumbnail->repaint();
}

void InterpretComponent::togglePlayback()
{
    if (player->isPlaying())
    {
        player->stop();
        playButton->setButtonText (TRANS ("Play"));
        return;
    }

    if (! takeReady)
        return;

    player->play();
    playButton->setButtonText (TRANS ("Stop"));
}

void InterpretComponent::playbackFinished (AudioDataPlayer*)
{
    bool loaded = false;

    if (recordingLoaded)
    {
        recordingLoaded = false;
        auto reader = model->createSentenceReader (model->getCurrentIndex());
        loaded = reader != nullptr;
        player->loadReader (reader.release());
    }
    else
    {
        recordingLoaded = true;
        loaded = player->loadFile (recorder->getTempFile());
    }

    if (loaded)
        player->play();
    else
        playButton->setButtonText (TRANS ("Play"));
}

void InterpretComponent::courseAudioClosing()
{
    player->stop();
    player->loadReader (nullptr);
}

//==============================================================================
void InterpretComponent::resetPlayerAndRecorder()
{
    player->stop();
    player->loadReader (nullptr);
    recorder->stop();
    recordButton->setColour (TextButton::buttonColourId, idleColour);
    playButton->setButtonText (TRANS ("Play"));
    takeReady = false;
    recordingLoaded = true;
}

void InterpretComponent::showNeighbour (int step)
{
    resetPlayerAndRecorder();

    for (int i = model->getCurrentIndex() + step; i >= 0 && i < model->getNumSentences(); i += step)
    {
        if (isDueState (model->getSentenceState (i)))
        {
            model->highlightSentence (i, true);

            if (controller != nullptr)
            {
                controller->cueCurrentSentence (true, 0.0);
                controller->scrollToCurrentSentence (true, true);
            }

            showNewSentence();
            return;
        }
    }

    updateButtons (true);
}

void InterpretComponent::showFirst()
{
    resetPlayerAndRecorder();

    if (! model->selectFirstDueSentence())
    {
        updateButtons (true);
        return;
    }

    showNewSentence();
}

void InterpretComponent::showNewSentence()
{
    updateButtons (false);
    const int index = model->getCurrentIndex();

    // The strip's cursor and the status bar go along to the new sentence.
    if (controller != nullptr)
        controller->showPlaybackTime (index > 0 ? model->getSentenceStart (index) / courseSampleRate : 0.0);

    showSentenceText (index);
    showSentenceRange (index);
    recordingThumbnail->clear();
}
