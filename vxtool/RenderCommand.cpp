#include "vxtool/Commands.h"
#include "vxtool/ToolServices.h"
#include "audio/AudioRender.h"
#include "vxtool/HeadlessCourse.h"
#include "base/Globals.h"
#include "base/SystemData.h"

// vxtool render COURSE_XML --out FILE [--times N] [--gap F]
// Renders every sentence of the course, N times each with a pause of F x its
// length after each play, with the render settings ("AudioRenderSampleRate",
// "AudioRenderChanels", "AudioRenderQualityLevel"), as archiving does.
int runRenderCommand (const StringArray& args)
{
    const String usage ("usage: vxtool render COURSE_XML --out FILE [--times N] [--gap F]");
    File xmlFile, out;
    int times = 1;
    double gap = 0.0;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];

        if (a == "--out" && i + 1 < args.size())
            out = File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (a == "--times" && i + 1 < args.size() && args[i + 1].containsOnly ("0123456789"))
            times = args[++i].getIntValue();
        else if (a == "--gap" && i + 1 < args.size() && args[i + 1].containsOnly ("0123456789."))
            gap = args[++i].getDoubleValue();
        else if (xmlFile == File() && ! a.startsWith ("--"))
            xmlFile = File::getCurrentWorkingDirectory().getChildFile (a);
        else
        {
            printErr (usage);
            return 2;
        }
    }

    if (xmlFile == File() || out == File() || times < 1 || times > 100 || gap > 100.0)
    {
        printErr (usage);
        return 2;
    }

    ToolServices services;
    HeadlessCourse course;

    if (! course.load (xmlFile))
        return 1;

    auto& model = course.getModel();
    AudioRender render;
    int rendered = 0;

    for (int i = 0; i < model.getNumSentences(); ++i)
    {
        auto reader = model.createSentenceReader (i);

        if (reader != nullptr && reader->lengthInSamples > 0)
        {
            render.addSentence (reader.release(), times, gap);
            ++rendered;
        }
        else
        {
            printErr ("vxtool: sentence " + String (i + 1) + " has no samples inside the audio; left out");
        }
    }

    render.setGain (1.0f);
    const double rate = systemData->audioRenderSampleRate;

    if (! render.render (out, rate, systemData->audioRenderChannels, systemData->audioRenderQualityLevel, false))
    {
        printErr ("vxtool: rendering " + out.getFullPathName() + " failed");
        return 1;
    }

    printOut ("rendered " + String (rendered) + " sentences, "
              + String ((double) render.getOutputLength (rate) / rate, 2) + " s, to " + out.getFullPathName());
    return 0;
}
