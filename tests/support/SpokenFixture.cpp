#include "support/SpokenFixture.h"
#include "support/TestSupport.h"
#include "base/Globals.h"

const SpokenLine spokenLines[4] = {
    { "Good morning, everyone.", "大家早上好。", false },
    { "Today we will learn how to listen carefully.", "今天我们将学习如何仔细地听。", false },
    { "Please repeat each sentence after the speaker.", "请跟着说话人重复每一句。", true },
    { "Practice makes perfect.", "熟能生巧。", false },
};

File artefactsFolder()
{
    const auto path = SystemStats::getEnvironmentVariable ("VX_ARTEFACTS", {});
    auto folder = path.isNotEmpty() ? File (path) : testDocuments().getChildFile ("artefacts");
    folder.createDirectory();
    return folder;
}

void savePicture (Component& c, const String& name)
{
    const auto file = artefactsFolder().getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    FileOutputStream out (file);
    PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds()), out);
}

int countPixels (const Image& image, Rectangle<int> area, Colour colour)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            n += (std::abs (p.getRed() - colour.getRed()) < 24 && std::abs (p.getGreen() - colour.getGreen()) < 24
                  && std::abs (p.getBlue() - colour.getBlue()) < 24) ? 1 : 0;
        }

    return n;
}

// The lines spoken by espeak-ng at 44.1 kHz mono with 0.8 s pauses
// between them; the sentences split in the middle of each pause.
File makeSpokenRecording (const File& folder, Array<int64>& sentenceStarts, int64& totalSamples)
{
    folder.createDirectory();
    StringArray joined { "sox" };
    const auto pause = folder.getChildFile ("pause.wav");

    if (runProcess ({ "sox", "-n", "-r", "44100", "-c", "1", pause.getFullPathName(), "trim", "0", "0.8" }) != 0)
        return {};

    int64 position = 0;

    for (int i = 0; i < (int) std::size (spokenLines); ++i)
    {
        const auto spoken = folder.getChildFile ("spoken" + String (i) + ".wav");
        const auto line = folder.getChildFile ("line" + String (i) + ".wav");

        if (runProcess ({ "espeak-ng", "-v", "en-us", "-s", "150", "-w", spoken.getFullPathName(), spokenLines[i].english }) != 0
            || runProcess ({ "sox", spoken.getFullPathName(), "-r", "44100", "-c", "1", line.getFullPathName() }) != 0)
            return {};

        std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (line));

        if (reader == nullptr)
            return {};

        if (i > 0)
        {
            joined.add (pause.getFullPathName());
            sentenceStarts.add (position + 17640);
            position += 35280;
        }
        else
        {
            sentenceStarts.add (0);
        }

        joined.add (line.getFullPathName());
        position += reader->lengthInSamples;
    }

    const auto talk = folder.getChildFile ("talk.wav");
    joined.add (talk.getFullPathName());
    totalSamples = position;
    return runProcess (joined) == 0 ? talk : File();
}

