/*
 * Turns a course into a package of three files, and a package back into a fresh course. On the way
 * out, makePackageName gives the base name the files share, makePackageCourse refits the course
 * XML to the rendered audio, and writePackage zips the files once they lie in one folder under
 * that name. On the way in, installPackage unpacks into an empty temp folder, renames the files
 * and rewrites their XML. Both ways pass through removeReviewHistory, and writePackage tests its
 * own result with isReadablePackage. No state is kept between calls; reasons for a failure go into
 * an optional error text.
 */
#include "workflow/Courseware.h"
#include "course/TranscriptSentences.h"
#include "base/SystemData.h"
#include "course/CourseFolder.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseValues.h"
#include "base/PackageReader.h"

#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace CourseIds;

namespace
{
    // The order in which writePackage collects the files. makePackageName tries each of these
    // endings too, so a name it returns is accepted for all three entries.
    const char* const extensions[] = { ".ogg", ".smg", ".xml" };

    // Puts a file in the place of another in one step: the target is the
    // old file or the new one, never missing.
    bool replaceByRename (const File& from, const File& to)
    {
        return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
    }

    // Returns false in every case, so a caller can report and leave in one statement; a null
    // errorText just drops the reason.
    bool fail (String* errorText, const String& text)
    {
        if (errorText != nullptr)
            *errorText = text;

        return false;
    }
}

File Courseware::getCoursewareFolder()
{
    return SystemData::getLibraryFolder().getSiblingFile ("courseware");
}

File Courseware::getWorkFolder()
{
    return CourseFiles::getCoursewareWorkFolder (SystemData::getLibraryFolder());
}

//==============================================================================
String Courseware::makePackageName (const String& title)
{
    // Control characters go first, then whatever createLegalFileName rejects, then dots and spaces
    // at the ends. The byte limit comes last because it must measure the name as it will be used.
    String name;

    for (auto c : title)
        if (c >= 0x20 && c != 0x7f)
            name << String::charToString (c);

    // Leading dots would hide the files; trailing dots and spaces are lost
    // on some desktops.
    name = File::createLegalFileName (name).trim().trimCharactersAtStart (".").trimCharactersAtEnd (". ").trim();

    // Whole characters only, within the byte limit of a file name.
    while (name.getNumBytesAsUTF8() > (size_t) maxNameBytes)
        name = name.dropLastCharacters (1).trimEnd();

    // Also catches a title of which nothing is left, as the bare extension is then put to the
    // test. The 200 byte limit leaves room for the four characters added here.
    for (auto* extension : extensions)
        if (! CourseFiles::isCourseFileName (name + extension))
            return "courseware";

    return name;
}

//==============================================================================
void Courseware::removeReviewHistory (XmlElement& course)
{
    // Only attributes change in this function, never the list of children, so the loop over the
    // sentences below stays valid while it edits them.
    for (auto* id : { &AudioFile, &LearnDate, &NextNeedReview, &NextReviewDate })
        course.removeAttribute (*id);

    course.setAttribute (NowStatus, 0);

    // The Fsrs values have to go along with the counts and dates: left in, they would carry one
    // learner's memory state into the next learner's schedule.
    for (auto* sentence : course.getChildWithTagNameIterator (SENTENCE.toString()))
        for (auto* id : { &NextIntervalDays, &NextReviewDate, &TotalReviews, &CorrectTimes, &FsrsStability,
                          &FsrsDifficulty, &FsrsLastReview })
            sentence->removeAttribute (*id);
}

std::unique_ptr<XmlElement> Courseware::makePackageCourse (const ValueTree& course, double sourceRate,
                                                           double renderRate)
{
    auto xml = course.createXml();

    if (xml == nullptr)
        return nullptr;

    // Without a usable source rate the positions are taken to be at the render rate already. From
    // 44100 to 22050 the ratio is 0.5, so a sentence takes half as many samples.
    const double ratio = sourceRate > 0.0 ? renderRate / sourceRate : 1.0;
    // The rendered audio holds the sentences end to end at its own rate.
    std::vector<int64> lengths;

    // The first pass only collects lengths, since a sentence's new start depends on all those
    // before it. End is the last sample of the sentence, so this difference is one less than its
    // number of samples.
    for (auto* sentence : xml->getChildWithTagNameIterator (SENTENCE.toString()))
        lengths.push_back (CourseValues::readInteger (sentence->getStringAttribute (EndSamples.toString()))
                           - CourseValues::readInteger (sentence->getStringAttribute (StartSamples.toString())));

    const auto spans = CourseValues::layEndToEnd (lengths, ratio);
    size_t i = 0;

    // Same children in the same order as in the first pass, so spans[i] belongs to this sentence.
    // This needs one span for each length, and i must advance for every sentence, with or without
    // word times.
    for (auto* sentence : xml->getChildWithTagNameIterator (SENTENCE.toString()))
    {
        // Written as text because XmlElement has no 64-bit setAttribute.
        sentence->setAttribute (StartSamples, String (spans[i].start));
        sentence->setAttribute (EndSamples, String (spans[i].end));

        // The words keep their places in the sentence at the new rate.
        if (ratio != 1.0 && sentence->hasAttribute (TranscriptSentences::WordTimes.toString()))
            sentence->setAttribute (TranscriptSentences::WordTimes,
                                    TranscriptSentences::scaleWordTimes (sentence->getStringAttribute (TranscriptSentences::WordTimes.toString()),
                                                                         ratio, spans[i].end - spans[i].start + 1));
        ++i;
    }

    removeReviewHistory (*xml);

    // A course without sentences gets length 0, and a negative end is raised to 0.
    const int64 courseLength = spans.empty() ? 0 : jmax ((int64) 0, spans.back().end);
    xml->setAttribute (CourseLength, String (courseLength));
    // For example, 441000 samples at 44100 give 10.0 seconds. The fallback rate keeps the division
    // away from zero.
    xml->setAttribute (CourseSeconds, (double) courseLength / (renderRate > 0.0 ? renderRate : 44100.0));
    return xml;
}

//==============================================================================
bool Courseware::isReadablePackage (const File& package, String* errorText)
{
    const PackageReader zip (package);

    if (! zip.isValid())
        return fail (errorText, zip.getErrorText());

    const auto& entries = zip.getEntries();
    StringArray kinds;

    for (auto& entry : entries)
    {
        // One unfit entry refuses the whole package. Links and compressed entries are refused even
        // under a good name, because courseware is stored uncompressed.
        if (! CourseFiles::isCourseFileName (entry.name) || entry.isLink || entry.deflated)
            return fail (errorText, "entry that is no plain course file: " + entry.name.quoted());

        // Lower case makes ".OGG" and ".ogg" one kind, so two audio files can't pass as two kinds.
        kinds.addIfNotAlreadyThere (entry.name.fromLastOccurrenceOf (".", true, false).toLowerCase());
    }

    // Both counts are needed: two .ogg and one .xml are three entries but two kinds, while a
    // fourth file of a known kind leaves the kinds at three.
    if (entries.size() != 3 || kinds.size() != 3)
        return fail (errorText, "not the three files of a course");

    return true;
}

bool Courseware::writePackage (const File& folder, const String& name, const File& target, String* errorText)
{
    Array<File> files;

    for (auto* extension : extensions)
        files.add (folder.getChildFile (name + extension));

    // Checked on a hidden sibling before it replaces the target, so a
    // package that could not be read back never takes the old one's place.
    const auto check = target.getSiblingFile (".check-" + target.getFileName());
    // A check file left by an interrupted run must not get in the way of the new one.
    check.deleteFile();

    String error;
    bool ok = CourseFiles::writePackage (files, check, &error) && isReadablePackage (check, &error);

    // The check file lies in the target's own folder, so the rename stays on one file system,
    // which std::rename needs.
    if (ok && ! replaceByRename (check, target))
    {
        ok = false;
        // Read before deleteFile below, which could change errno.
        error = std::strerror (errno);
    }

    // After a successful rename there is nothing left under this name; after a failure this
    // removes the rejected package.
    check.deleteFile();
    return ok || fail (errorText, error);
}

//==============================================================================
Courseware::LoadResult Courseware::installPackage (const File& package, const File& tempFolder, Time now,
                                                   File& xmlFile, String* errorText)
{
    // Cleared first, so that a caller never finds an earlier path here after a failure.
    xmlFile = File();

    // Must come before anything that can end in failed(), which removes the temp folder: here that
    // would destroy the course already in it. The folder is left untouched and errorText is not
    // set.
    if (tempFolder.isDirectory() && tempFolder.getNumberOfChildFiles (File::findFilesAndDirectories, "*") > 0)
        return LoadResult::tempFolderNotEmpty;

    auto failed = [&] (const String& why)
    {
        // Nothing of a package that did not load stays behind: a left-over
        // file would block every later import and be opened at the next start.
        CourseFolder::remove (tempFolder);
        fail (errorText, why);
        return LoadResult::failed;
    };

    String error;

    if (! CourseFiles::unpackPackage (package, tempFolder, &error))
        return failed (error);

    const auto listing = tempFolder.findChildFiles (File::findFiles | File::ignoreHiddenFiles, false);
    const auto waveform = CourseFiles::pickCourseFile (listing, TempCourseFileKind::waveform);
    const auto xml = CourseFiles::pickCourseFile (listing, TempCourseFileKind::xml);
    const auto audio = CourseFiles::pickCourseFile (listing, TempCourseFileKind::audio);

    // Each kind must be there and nothing else, or a surplus file would stay in the temp folder
    // beside the course.
    if (waveform == File() || xml == File() || audio == File() || listing.size() != 3)
        return failed ("not the three files of a course");

    const auto courseName = CourseFiles::makeDateStamp (true, now);
    const auto newWaveform = tempFolder.getChildFile (courseName + ".smg");
    const auto newXml = tempFolder.getChildFile (courseName + ".xml");
    // The audio alone gets a prefix, so its base name differs from the course name; the course
    // finds it through AudioFile, set below.
    const auto newAudio = tempFolder.getChildFile ("courseware-" + courseName + ".ogg");

    // If a later rename fails, the earlier ones need no undoing, as failed() removes the whole
    // folder.
    if (! waveform.moveFileTo (newWaveform) || ! xml.moveFileTo (newXml) || ! audio.moveFileTo (newAudio))
        return failed ("can't rename the course files");

    auto course = CourseFiles::readCourseXml (newXml, &error);

    // A document that parses but has another root leaves the error empty, hence the text of its
    // own.
    if (course == nullptr || ! course->hasTagName (COURSE.toString()))
        return failed (error.isNotEmpty() ? error : "no course document");

    // Whatever a package carries of someone's reviews, the course starts anew.
    removeReviewHistory (*course);
    // Has to follow removeReviewHistory, which deletes both AudioFile and LearnDate.
    course->setAttribute (AudioFile, newAudio.getFullPathName());
    course->setAttribute (LearnDate, CourseDates::formatDateTime (now));

    if (! CourseFiles::writeCourseXml (*course, newXml, &error))
        return failed (error);

    // Set only once the rewritten XML is on disk, so a non-empty xmlFile means a complete course.
    xmlFile = newXml;
    return LoadResult::ok;
}
