/*
 * Packs the open course into a single package file and opens such packages again. Generating
 * renders the sentences to one audio file, builds a waveform from the same samples, writes the
 * course xml and hands the work folder to Courseware for packing. The three entries share one base
 * name, and the work folder lives from the first render to the final clean-up. Loading goes the
 * other way: the package is installed in the temp folder and its xml opened like another course.
 */
#include "workflow/CourseController.h"
#include "course/CourseFolder.h"
#include "workflow/Courseware.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"
#include "audio/AudioRender.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/WaveformBuilder.h"

using namespace CourseIds;

namespace
{
    void tell (const String& text)
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"), text);
    }
}

// True when the audio is written and, if a waveform file is given, that is written too. A default
// File() asks for audio alone.
bool CourseController::renderEverySentence (const File& file, const File& waveformFile)
{
    AudioRender render;

    // Sentences without a reader are left out. release() gives up ownership, so nothing in this
    // method deletes a reader.
    for (int i = 0; i < model->getNumSentences(); ++i)
        if (auto reader = model->createSentenceReader (i))
            render.addSentence (reader.release(), 1, 0.0);

    render.setGain (player->getVolume());

    const double rate = systemData != nullptr ? systemData->audioRenderSampleRate : 44100.0;
    const int channels = systemData != nullptr ? systemData->audioRenderChannels : 1;
    const int quality = systemData != nullptr ? systemData->audioRenderQualityLevel : 6;

    if (waveformFile == File())
        return render.render (file, rate, channels, quality);

    // The output length counts the sentences added so far, so this comes after the loop. Channels
    // are held to 1 or 2: a setting of 0 gives 1, and 6 gives 2.
    WaveformBuilder waveform (jlimit (1, 2, channels), rate, render.getOutputLength (rate));
    render.setBlockObserver ([&waveform] (const AudioBuffer<float>& block, int n) { waveform.add (block, n); });
    return render.render (file, rate, channels, quality) && waveform.writeTo (waveformFile);
}

void CourseController::generateCourseware()
{
    if (! model->isCourseOpen())
        return;

    stopSequencing();

    const auto folder = Courseware::getCoursewareFolder();
    folder.createDirectory();

    const auto title = model->getSentenceProperty (-1, CourseName).toString();
    auto target = Dialogs::chooseFileToSave (TRANS ("Generate courseware"),
                                             folder.getChildFile (Courseware::makePackageName (title) + ".vxc"),
                                             "*.vxc");

    if (target == File())
        return;

    // The text after the last dot is replaced: "Unit 1.2" becomes "Unit 1.vxc", and "Unit" becomes
    // "Unit.vxc".
    if (! target.hasFileExtension ("vxc"))
        target = target.withFileExtension ("vxc");

    // The entries are named after the package, as a name every desktop and
    // the unpacking of the receiver accept.
    const auto name = Courseware::makePackageName (target.getFileNameWithoutExtension());
    const auto work = Courseware::getWorkFolder();
    // Files left from an earlier run would pass the existence checks below.
    work.deleteRecursively();

    const auto audio = work.getChildFile (name + ".ogg");
    const auto waveform = work.getChildFile (name + ".smg");

    // Each exit from here on goes through this: it empties the work folder and gives the player
    // its sentence back. An empty text means success and shows nothing.
    auto end = [&] (const String& failure)
    {
        work.deleteRecursively();
        loadCurrentSentence();

        if (failure.isNotEmpty())
            tell (failure);
    };

    // The renderer reads the course audio on its own thread: the player
    // lets go of it meanwhile.
    player->loadSentence (nullptr);

    // The waveform is built from the samples as they are rendered.
    if (! work.createDirectory() || ! renderEverySentence (audio, waveform) || ! audio.existsAsFile())
        return end (TRANS ("Render audio data unsuccessful."));

    if (! waveform.existsAsFile())
        return end (TRANS ("Render audio thumbnail unsuccessful."));

    // Must be the rate and fallback used in renderEverySentence, or the xml would describe audio
    // of another rate.
    const double renderRate = systemData != nullptr ? systemData->audioRenderSampleRate : 44100.0;
    auto* reader = model->getAudioReader();
    auto course = Courseware::makePackageCourse (model->getCourseTree(), reader != nullptr ? reader->sampleRate : courseSampleRate,
                                                 renderRate);

    if (course == nullptr || ! CourseFiles::writeCourseXml (*course, work.getChildFile (name + ".xml")))
        return end (TRANS ("Unknown error: the courseware xml file write failed!"));

    String error;

    if (! Courseware::writePackage (work, name, target, &error))
        return end (TRANS ("Unknown error: the courseware package write failed!") + "\r\n\r\n"
                    + target.getFullPathName() + "\r\n" + error);

    // The package is complete, so the work folder can go.
    end ({});

    if (window != nullptr)
        window->showStatusNote (TRANS ("Courseware saved: %1").replace ("%1", target.getFullPathName()));
}

bool CourseController::loadCourseware (const File& packageFile)
{
    File xmlFile;
    String error;
    const auto result = Courseware::installPackage (packageFile, SystemData::getTempFolder(), Time::getCurrentTime(),
                                                    xmlFile, &error);

    if (result == Courseware::LoadResult::tempFolderNotEmpty)
    {
        tell (TRANS ("Error: the temp folder is not empty!"));
        return false;
    }

    if (result != Courseware::LoadResult::ok)
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"),
                              TRANS ("Courseware load failed!") + "\r\n\r\n" + packageFile.getFullPathName());
        return false;
    }

    // Installing only puts the files in place; the course can still fail to open.
    if (openCourse (xmlFile))
        return true;

    // (The model has said why.) Nothing of it stays in the temp folder.
    if (! model->isCourseOpen())
        CourseFolder::remove (SystemData::getTempFolder());

    return false;
}
