/*
 * Renders a course into one listening file and gathers the files of courses soon due into a folder
 * for the day. generateMobileFile walks the sentences through the Sentences interface, queues them
 * in an AudioRender and writes the result to the path from getMobileFile. prepareTodayMobileFolder
 * later looks under that same path for each due course, so a course whose file was never rendered
 * is left out. The dated folders are the only record of which days were prepared. Settings come
 * from the global systemData, with defaults when it is null.
 */
#include "workflow/MobileFile.h"
#include "BinaryData.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseModel.h"
#include "base/SafeFileWriter.h"
#include "audio/AudioRender.h"
#include "audio/AudioSentencesPlayer.h"
#include "base/Dialogs.h"
#include "base/Globals.h"
#include "base/SystemData.h"

File MobileFile::getMobileFile (const String& courseName)
{
    return SystemData::getMobileFolder().getChildFile ("M-" + courseName + ".ogg");
}

AudioFormatReader* MobileFile::createTipSoundReader()
{
    // The shared format manager does the decoding, so without it there is no tip sound.
    if (formatManager == nullptr)
        return nullptr;

    // The embedded bytes live as long as the program, so the stream may point at them without a
    // copy.
    return formatManager->createReaderFor (std::make_unique<MemoryInputStream> (BinaryData::tip_ogg,
                                                                                (size_t) BinaryData::tip_oggSize,
                                                                                false));
}

bool MobileFile::generateMobileFile (Sentences& sentences, const String& courseName, float gain,
                                     bool showProgressWindow)
{
    // With the defaults a familiar sentence is heard once, and an unfamiliar one three times with
    // a gap of 0.9 after the tip sound.
    const int familiarTimes = systemData != nullptr ? systemData->mobNonUnfTimes : 1;
    const int unfamiliarTimes = systemData != nullptr ? systemData->mobUnfTimes : 3;
    const double unfamiliarGap = systemData != nullptr ? systemData->mobUnfInterval : 0.9;
    const bool tipSound = systemData != nullptr ? systemData->mobUnTipSound : true;

    AudioRender render;

    for (int i = 0; i < sentences.getNumSentences(); ++i)
    {
        auto* reader = sentences.createSentenceReader (i);

        // A sentence without audio is left out and the rest still render. The test comes before
        // the tip sound, so no tip announces a missing sentence.
        if (reader == nullptr)
            continue;

        if (sentences.isFamiliar (i))
        {
            render.addSentence (reader, familiarTimes, 0.0);
            continue;
        }

        // A new reader for each unfamiliar sentence, added just before it so that the tip is heard
        // once and not with every repeat.
        if (tipSound)
            render.addSentence (createTipSoundReader(), 1, 0.0);

        render.addSentence (reader, unfamiliarTimes, unfamiliarGap);
    }

    render.setGain (gain);

    const double rate = systemData != nullptr ? systemData->audioRenderSampleRate : 44100.0;
    const int channels = systemData != nullptr ? systemData->audioRenderChannels : 1;
    const int quality = systemData != nullptr ? systemData->audioRenderQualityLevel : 6;

    if (! render.render (getMobileFile (courseName), rate, channels, quality, showProgressWindow))
    {
        Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Ah oh"),
                              TRANS ("Mobile audio file generate unsuccessful."));
        return false;
    }

    return true;
}

namespace
{
    // The sentences of the course open in a model.
    class ModelSentences : public MobileFile::Sentences
    {
    public:
        // Holds only a reference, so the model must outlive this object; generateMobileFile below
        // keeps it for a single call.
        explicit ModelSentences (CourseModel& m) : model (m) {}

        int getNumSentences() const override { return model.getNumSentences(); }
        // The interface hands out a raw pointer that the caller owns, so the model's smart pointer
        // has to let go of it here.
        AudioFormatReader* createSentenceReader (int index) override { return model.createSentenceReader (index).release(); }
        bool isFamiliar (int index) const override { return model.getSentenceState (index) == CourseModel::familiar; }

    private:
        CourseModel& model;
    };
}

bool MobileFile::generateMobileFile (CourseModel& model, float gain, bool showProgressWindow)
{
    ModelSentences sentences (model);
    return generateMobileFile (sentences, model.getCourseFile().getFileNameWithoutExtension(), gain,
                               showProgressWindow);
}

//==============================================================================
File MobileFile::getTodayMobileFolder (Time day)
{
    return SystemData::getLibraryFolder().getParentDirectory()
               .getChildFile ("mobile-" + CourseFiles::makeDateStamp (false, day));
}

Array<File> MobileFile::findDatedMobileFolders()
{
    // Only folders named as this program names them: a folder of the
    // learner's that merely contains "mobile-" is never deleted.
    auto isDatedName = [] (const String& name)
    {
        // Checked against "mobile-2026-1214": 16 characters, the year at 7 to 10, a dash at 11,
        // month and day from 12. The length test comes first, so name[11] is within the text.
        if (! name.startsWith ("mobile-") || name.length() != 16 || name[11] != '-')
            return false;

        auto digits = name.substring (7, 11) + name.substring (12);
        return digits.containsOnly ("0123456789");
    };

    Array<File> folders;

    for (auto& f : SystemData::getLibraryFolder().getParentDirectory().findChildFiles (File::findDirectories, false, "*"))
        if (isDatedName (f.getFileName()))
            folders.add (f);

    // The names have equal length with the year first, then month and day, so sorting by path is
    // sorting by date. The clean-up in prepareTodayMobileFolder relies on this.
    folders.sort();
    return folders;
}

bool MobileFile::prepareTodayMobileFolder (int keep, Time now)
{
    auto packages = SystemData::getCourseFolder().findChildFiles (File::findFiles, false, "*");
    packages.sort();

    String openCourse;

    if (SystemData::getTempFolder().isDirectory())
        openCourse = CourseFiles::getTempCourseFile (TempCourseFileKind::waveform).getFileNameWithoutExtension();

    // The courses that become due within the next day.
    Array<File> kept;

    for (auto& package : packages)
    {
        const auto xml = CourseFiles::readPackageXml (package);

        // Skips packages whose XML can't be read, those with status -1, and the course now open in
        // the temp folder. A missing status counts as 0 and is not skipped. The test for an empty
        // openCourse keeps "nothing open" from matching a name.
        if (xml == nullptr || xml->getIntAttribute (CourseIds::NowStatus) == -1
             || (openCourse.isNotEmpty() && openCourse == package.getFileNameWithoutExtension()))
            continue;

        const auto due = CourseDates::parseDate (xml->getStringAttribute (CourseIds::NextReviewDate));

        // A window of one day that ends just before the due time: due on 6 January at 00:00, a
        // course is kept from 5 January 00:00 until midnight. One already due is left out.
        if (due - RelativeTime::hours (24) <= now && now < due)
            kept.add (package);
    }

    auto today = getTodayMobileFolder (now);

    // The folder itself marks the day as prepared, so later calls on the same day delete and copy
    // nothing.
    if (today.isDirectory())
        return true;

    auto dated = findDatedMobileFolders();

    // The oldest come first, so with five folders and keep 2 the first three go. Today's folder
    // can't be among them, as the function has returned by now if it exists. A negative keep
    // counts as 0, and a keep above the number of folders deletes none.
    for (int i = 0; i < dated.size() - jmax (0, keep); ++i)
        dated.getReference (i).deleteRecursively();

    bool ok = true;

    for (int i = kept.size(); --i >= 0;)
    {
        auto source = getMobileFile (kept.getReference (i).getFileNameWithoutExtension());

        // A course with no listening file is no failure; there is just nothing to copy.
        if (! source.existsAsFile())
            continue;

        auto target = today.getChildFile (source.getFileName());

        // A failed copy is remembered but doesn't stop the others.
        if (! SafeFileWriter::copyFile (source, target))
            ok = false;
    }

    return ok;
}

bool MobileFile::browseTodayMobileFolder (AudioSentencesPlayer* playerToStop)
{
    // Done before the folder is looked for, so playback stops even when there turns out to be
    // nothing to open.
    if (playerToStop != nullptr && playerToStop->isPlaying())
        playerToStop->stop();

    auto today = getTodayMobileFolder();

    if (today.isDirectory())
    {
        today.startAsProcess();
        return true;
    }

    Dialogs::showMessage (MessageBoxIconType::InfoIcon, TRANS ("Message"),
                          TRANS ("There is no audio file need to listen today."));
    return false;
}
