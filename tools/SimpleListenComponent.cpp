#include "tools/SimpleListenComponent.h"
#include "audio/AudioDataPlayer.h"
#include "course/CourseDates.h"
#include "base/PackageReader.h"
#include "prefs/VxLookAndFeel.h"

SimpleListenComponent::SimpleListenComponent (std::unique_ptr<AudioFormatReader> reader)
{
    auto makeLabel = [this] (Justification justification)
    {
        auto label = std::make_unique<Label>();
        label->setColour (Label::textColourId, Colour (0xfff5f5f5));
        label->setFont (InterfaceTypeface::getFont (18.0f));
        label->setJustificationType (justification);
        addAndMakeVisible (*label);
        return label;
    };

    positionLabel = makeLabel (Justification::centredLeft);
    lengthLabel = makeLabel (Justification::centredRight);

    positionSlider = std::make_unique<Slider> (Slider::LinearHorizontal, Slider::NoTextBox);
    positionSlider->setRange (0.0, 1.0, 0.01);
    positionSlider->addListener (this);
    addAndMakeVisible (*positionSlider);

    playButton = std::make_unique<TextButton>();
    playButton->onClick = [this] { togglePlaying(); };
    addAndMakeVisible (*playButton);

    player = std::make_unique<AudioDataPlayer>();
    player->loadReader (reader.release());

    positionLabel->setText (CourseDates::formatTimeText (0.0), dontSendNotification);
    lengthLabel->setText (CourseDates::formatTimeText (player->getTransport().getLengthInSeconds()), dontSendNotification);

    setSize (360, 60);
    player->play();
    playButton->setButtonText (TRANS ("Stop"));
    startTimer (33);
}

bool SimpleListenComponent::isPlaying() const
{
    return player->isPlaying();
}

void SimpleListenComponent::togglePlaying()
{
    auto& transport = player->getTransport();

    if (player->isPlaying())
    {
        player->stop();
    }
    else
    {
        if (transport.getCurrentPosition() >= transport.getLengthInSeconds() - 0.0001)
            transport.setPosition (0.0);

        player->play();
    }

    playButton->setButtonText (player->isPlaying() ? TRANS ("Stop") : TRANS ("Play"));
}

SimpleListenComponent::~SimpleListenComponent()
{
    stopTimer();
    player->stop();
    player->loadReader (nullptr);
}

void SimpleListenComponent::paint (Graphics& g)
{
    g.fillAll (Colour (0xff808080));
}

void SimpleListenComponent::resized()
{
    positionLabel->setBounds (5, 5, 100, 25);
    lengthLabel->setBounds (getWidth() - 105, 5, 100, 25);
    playButton->setBounds (getWidth() / 2 - 40, 5, 80, 24);
    positionSlider->setBounds (5, 30, getWidth() - 10, 25);
}

void SimpleListenComponent::timerCallback()
{
    auto& transport = player->getTransport();
    const auto pos = transport.getCurrentPosition();
    const auto len = transport.getLengthInSeconds();

    if (pos >= len - 0.0001)
    {
        // Played to the end: the call-out box goes, and this with it.
        stopTimer();

        if (auto* box = findParentComponentOfClass<CallOutBox>())
            box->exitModalState (1);

        return;
    }

    positionLabel->setText (CourseDates::formatTimeText (pos), dontSendNotification);
    positionSlider->setValue (len > 0.0 ? pos / len : 0.0, dontSendNotification);
}

void SimpleListenComponent::sliderValueChanged (Slider*)
{
    auto& transport = player->getTransport();
    transport.setPosition (positionSlider->getValue() * transport.getLengthInSeconds());
}

namespace
{
    // The entry read into memory (checked against its CRC) and opened as
    // audio; null when it can't be read or holds no audio.
    std::unique_ptr<AudioFormatReader> readAudioEntry (const PackageReader& zip, int index, AudioFormatManager& formats)
    {
        MemoryBlock data;

        if (! zip.readEntry (index, data, SimpleListenComponent::maxEntryBytes))
            return nullptr;

        std::unique_ptr<AudioFormatReader> reader (formats.createReaderFor (std::make_unique<MemoryInputStream> (std::move (data))));

        if (reader == nullptr || reader->sampleRate <= 0 || reader->lengthInSamples <= 0)
            return nullptr;

        return reader;
    }
}

std::unique_ptr<AudioFormatReader> SimpleListenComponent::openPackageEntry (const File& package, const String& entryName,
                                                                            AudioFormatManager& formats, EntryStatus& status)
{
    status = EntryStatus::missing;
    const PackageReader zip (package);
    const int index = zip.isValid() ? zip.indexOf (entryName) : -1;

    if (index < 0)
        return nullptr;

    auto reader = readAudioEntry (zip, index, formats);
    status = reader != nullptr ? EntryStatus::ok : EntryStatus::damaged;
    return reader;
}

std::unique_ptr<AudioFormatReader> SimpleListenComponent::openLastAudioEntry (const File& package, AudioFormatManager& formats)
{
    const PackageReader zip (package);

    if (! zip.isValid())
        return nullptr;

    for (int i = (int) zip.getEntries().size(); --i >= 0;)
        if (! zip.getEntries()[(size_t) i].isLink)
            if (auto reader = readAudioEntry (zip, i, formats))
                return reader;

    return nullptr;
}
