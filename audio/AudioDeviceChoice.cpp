#include "audio/AudioDeviceChoice.h"
#include "audio/NamedChannelsDeviceType.h"
#include "audio/SoundServerChannels.h"

namespace
{
    // The framework's device panel writes a few texts without translating
    // them (buffer sizes, rates) and rebuilds them whenever the device
    // changes: they are translated whenever they appear.
    class TranslatedDeviceSelector : public AudioDeviceSelectorComponent,
                                     private Timer
    {
    public:
        template <typename... Args>
        explicit TranslatedDeviceSelector (Args&&... args)
            : AudioDeviceSelectorComponent (std::forward<Args> (args)...)
        {
            startTimer (200);
        }

        void translateTexts()
        {
            translateBelow (*this);
        }

    private:
        void timerCallback() override { translateTexts(); }

        static void translateBelow (Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* box = dynamic_cast<ComboBox*> (child))
                    translateBox (*box);

                translateBelow (*child);
            }
        }

        static void translateBox (ComboBox& box)
        {
            for (int i = 0; i < box.getNumItems(); ++i)
            {
                const auto text = box.getItemText (i);
                const auto translated = AudioDeviceChoice::translateFrameworkText (text);

                if (translated != text)
                    box.changeItemText (box.getItemId (i), translated);
            }

            const auto shown = box.getText();
            const auto translated = AudioDeviceChoice::translateFrameworkText (shown);

            if (translated != shown)
                box.setText (translated, dontSendNotification);
        }
    };
}

void AudioDeviceChoice::installDeviceTypes (AudioDeviceManager& manager)
{
   #if JUCE_LINUX || JUCE_BSD
    // Only before the manager made its own types (it makes them on the
    // first question about devices).
    if (manager.getCurrentDeviceTypeObject() != nullptr)
        return;

    if (auto* alsa = AudioIODeviceType::createAudioIODeviceType_ALSA())
    {
        auto type = std::make_unique<NamedChannelsDeviceType> (std::unique_ptr<AudioIODeviceType> (alsa));
        type->scanForDevices();
        manager.addAudioDeviceType (std::move (type));
    }
   #else
    ignoreUnused (manager);
   #endif
}

String AudioDeviceChoice::openDevice (AudioDeviceManager& manager, const XmlElement* savedState)
{
    installDeviceTypes (manager);

    // Without a saved state the manager would first try out the default
    // output and input on their own (each a connection to the sound server)
    // before opening them together: they are named here instead.
    std::unique_ptr<XmlElement> defaults;

    if (savedState == nullptr && ! manager.getAvailableDeviceTypes().isEmpty())
    {
        auto* type = manager.getAvailableDeviceTypes().getFirst();
        const auto outputs = type->getDeviceNames (false);
        const auto inputs = type->getDeviceNames (true);
        const auto output = outputs[jmax (0, type->getDefaultDeviceIndex (false))];
        const auto input = inputs[jmax (0, type->getDefaultDeviceIndex (true))];

        if (output.isNotEmpty() && input.isNotEmpty())
        {
            defaults = std::make_unique<XmlElement> ("DEVICESETUP");
            defaults->setAttribute ("deviceType", type->getTypeName());
            defaults->setAttribute ("audioOutputDeviceName", output);
            defaults->setAttribute ("audioInputDeviceName", input);
        }
    }

    return manager.initialise (inputChannels, outputChannels, savedState != nullptr ? savedState : defaults.get(),
                               true, {}, nullptr);
}

String AudioDeviceChoice::translateFrameworkText (const String& text)
{
    // "512 samples (11.6 ms)"
    if (text.endsWith (" ms)") && text.contains (" samples ("))
    {
        const auto samples = text.upToFirstOccurrenceOf (" samples (", false, false);
        const auto ms = text.fromFirstOccurrenceOf (" samples (", false, false).upToLastOccurrenceOf (" ms)", false, false);

        if (samples.containsOnly ("0123456789") && ms.containsOnly ("0123456789."))
            return TRANS ("%1 samples (%2 ms)").replace ("%1", samples).replace ("%2", ms);
    }

    return text;
}

std::unique_ptr<AudioDeviceSelectorComponent> AudioDeviceChoice::createSelector (AudioDeviceManager& manager)
{
    // The channels the sound server really has, asked when the learner
    // looks at them.
    if (auto* type = dynamic_cast<NamedChannelsDeviceType*> (manager.getCurrentDeviceTypeObject()))
    {
        const auto server = SoundServerChannels::query();
        type->setServerChannels (server.output, server.input);
    }

    // The sound server's devices offer their channels as stereo pairs: with
    // one pair out and at most one pair in, only the channels in use are
    // ticked and a click moves the pair rather than adding channels.
    auto selector = std::make_unique<TranslatedDeviceSelector> (manager,
                                                                0, 2,                   // inputs
                                                                outputChannels, outputChannels,
                                                                false, false,           // no MIDI
                                                                true,                   // stereo pairs
                                                                false);
    selector->setSize (500, 360);
    selector->translateTexts();
    return selector;
}
