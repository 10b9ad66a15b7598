#include "tools/BrowserListenComponent.h"
#include "tools/SimpleListenComponent.h"
#include "audio/AudioDataPlayer.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "base/PlainFile.h"
#include "course/CourseDates.h"
#include "prefs/VxLookAndFeel.h"

namespace
{
    enum ImageIndex { playNormal, playDown, playDisabled, stopNormal, stopDown, stopDisabled };

    // The shapes drawn in a 12 x 12 box, whose corners are part of the path
    // so that the button keeps the shape's place in it when fitting it.
    Path makeShape (bool play, float offset)
    {
        Path p;
        p.startNewSubPath (0.0f, 0.0f);
        p.startNewSubPath (12.0f, 12.0f);

        if (play)
        {
            p.addTriangle (0.0f, 0.0f, 11.0f, 5.5f, 0.0f, 11.0f);
        }
        else
        {
            p.addRectangle (1.0f, 1.0f, 3.0f, 10.0f);
            p.addRectangle (7.0f, 1.0f, 3.0f, 10.0f);
        }

        if (offset != 0.0f)
        {
            // The pressed look: the shape one pixel smaller, towards the lower right.
            p.applyTransform (AffineTransform::scale (11.0f / 12.0f).translated (offset, offset));
            p.startNewSubPath (0.0f, 0.0f);
            p.startNewSubPath (12.0f, 12.0f);
        }

        return p;
    }

    std::unique_ptr<Drawable> makeImage (bool play, float offset, Colour colour)
    {
        auto image = std::make_unique<DrawablePath>();
        image->setPath (makeShape (play, offset));
        image->setFill (colour);
        return image;
    }
}

BrowserListenComponent::BrowserListenComponent()
{
    auto makeLabel = [this] (Justification justification)
    {
        auto label = std::make_unique<Label> (String(), "0:00.00");
        label->setFont (InterfaceTypeface::getFont (18.0f).boldened());
        label->setJustificationType (justification);
        label->setMinimumHorizontalScale (0.5f);  // the time always shows whole
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
        return label;
    };

    positionLabel = makeLabel (Justification::centredLeft);
    lengthLabel = makeLabel (Justification::centredRight);

    positionSlider = std::make_unique<Slider> (Slider::LinearHorizontal, Slider::NoTextBox);
    positionSlider->setRange (0.0, 1.0, 0.01);
    positionSlider->setColour (Slider::trackColourId, Colour (0xccaaaaaa));
    positionSlider->setColour (Slider::thumbColourId, Colour (0xccaaaaaa));
    positionSlider->addListener (this);
    addAndMakeVisible (*positionSlider);

    for (bool play : { true, false })
    {
        images.add (makeImage (play, 0.0f, Colour (0xff00ffff)));
        images.add (makeImage (play, 1.0f, Colour (0xffd3d3d3)));
        images.add (makeImage (play, 0.0f, Colour (0xff808080)));
    }

    playButton = std::make_unique<DrawableButton> (String(), DrawableButton::ImageFitted);
    playButton->setColour (DrawableButton::backgroundColourId, Colours::transparentBlack);
    playButton->setColour (DrawableButton::backgroundOnColourId, Colours::transparentBlack);
    playButton->setWantsKeyboardFocus (false);
    playButton->setMouseClickGrabsKeyboardFocus (false);
    playButton->setSize (12, 12);
    playButton->addListener (this);
    addAndMakeVisible (*playButton);
    setPlayImage (true);

    player = std::make_unique<AudioDataPlayer>();
    setSize (330, 30);
}

BrowserListenComponent::~BrowserListenComponent()
{
    stopTimer();
    player->stop();
    player->loadReader (nullptr);
}

//==============================================================================
void BrowserListenComponent::loadFile (const File& file)
{
    stopTimer();
    player->stop();
    currentFile = file;

    std::unique_ptr<AudioFormatReader> reader;

    // Only regular files: a FIFO would block the window, a link to a
    // device would play for ever.
    if (formatManager != nullptr && PlainFile::check (file) == PlainFile::Status::ok)
    {
        if (file.hasFileExtension ("vxc"))
            reader = SimpleListenComponent::openLastAudioEntry (file, *formatManager);
        else if (! file.hasFileExtension ("cda"))  // no CD reader on this system
            reader.reset (formatManager->createReaderFor (file));
    }

    player->loadReader (reader.release());

    positionLabel->setText (CourseDates::formatTimeText (0.0), dontSendNotification);
    lengthLabel->setText (CourseDates::formatTimeText (player->getTransport().getLengthInSeconds()), dontSendNotification);
    positionSlider->setValue (0.0, dontSendNotification);
    loopCount = 0;
    setPlayImage (true);
}

void BrowserListenComponent::reset()
{
    loadFile (File());
    setBarEnabled (false);
}

void BrowserListenComponent::play()
{
    player->play();
    startTimer (33);
    setPlayImage (false);
}

void BrowserListenComponent::stop()
{
    player->stop();
    stopTimer();
    setPlayImage (true);
}

bool BrowserListenComponent::isPlaying() const
{
    return player->isPlaying();
}

bool BrowserListenComponent::isLoaded() const
{
    return player->getTransport().getTotalLength() > 0;
}

void BrowserListenComponent::setPlayImage (bool showPlay)
{
    const int first = showPlay ? playNormal : stopNormal;
    auto* normal = images[first];
    playButton->setImages (normal, normal, images[first + 1], images[first + 2]);
}

void BrowserListenComponent::setBarEnabled (bool enabled)
{
    setEnabled (enabled);
    positionSlider->setAlpha (enabled ? 1.0f : 0.5f);
}

void BrowserListenComponent::setTextColour (Colour colour)
{
    positionLabel->setColour (Label::textColourId, colour);
    lengthLabel->setColour (Label::textColourId, colour);
    repaint();
}

//==============================================================================
void BrowserListenComponent::paint (Graphics& g)
{
    const auto background = systemData != nullptr ? systemData->fbPlayerBgColour : Colour (0xff333333);
    g.setGradientFill (ColourGradient::vertical (Colour (0xff808080).withAlpha (0.9f), 0.0f,
                                                 background, (float) getHeight() / 1.5f));
    g.fillAll();

    g.setColour (Colours::lightgrey);
    g.drawLine (0.5f, 0.0f, (float) getWidth() - 1.0f, 0.0f, 0.5f);
}

void BrowserListenComponent::resized()
{
    const int w = getWidth();

    // The button keeps a finger's width and a margin at the right edge;
    // the rest shows as the width allows.
    constexpr int button = 20, margin = 4, label = 64;
    positionLabel->setVisible (w >= margin + label + margin + button + margin);
    lengthLabel->setVisible (w >= 165);
    positionSlider->setVisible (w >= 220);
    playButton->setVisible (w >= button + 2 * margin);

    playButton->setBounds (w - margin - button, 5, button, button);
    lengthLabel->setBounds (playButton->getX() - margin - label, 5, label, 20);
    positionLabel->setBounds (margin, 5, label, 20);
    positionSlider->setBounds (positionLabel->getRight(), 5, jmax (0, lengthLabel->getX() - positionLabel->getRight()), 20);
}

//==============================================================================
void BrowserListenComponent::buttonClicked (Button* button)
{
    if (button != playButton.get())
        return;

    if (player->isPlaying())
        player->stop();
    else
        player->play();

    const bool playing = player->isPlaying();

    if (playing)
        startTimer (33);
    else
        stopTimer();

    setPlayImage (! playing);
}

void BrowserListenComponent::sliderValueChanged (Slider*)
{
    auto& transport = player->getTransport();
    transport.setPosition (positionSlider->getValue() * transport.getLengthInSeconds());
    positionLabel->setText (CourseDates::formatTimeText (transport.getCurrentPosition()), dontSendNotification);
}

void BrowserListenComponent::timerCallback()
{
    auto& transport = player->getTransport();
    const auto pos = transport.getCurrentPosition();
    const auto len = transport.getLengthInSeconds();

    if (pos >= len - 0.0001)
    {
        // Back to the start (also when the slider shows it already).
        positionSlider->setValue (0.0, dontSendNotification);
        sliderValueChanged (positionSlider.get());

        if (systemData != nullptr && systemData->fbAutoLoop && loopCount < systemData->fbLoopTimes - 1)
        {
            player->play();
            ++loopCount;
            return;
        }

        stopTimer();
        setPlayImage (true);

        sendChangeMessage();

        return;
    }

    positionLabel->setText (CourseDates::formatTimeText (pos), dontSendNotification);
    positionSlider->setValue (len > 0.0 ? pos / len : 0.0, dontSendNotification);
}
