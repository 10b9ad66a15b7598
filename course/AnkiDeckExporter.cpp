#include "course/AnkiDeckExporter.h"
#include "course/AnkiCollection.h"
#include "course/CourseFiles.h"
#include "course/CourseIds.h"
#include "course/CourseModel.h"
#include "course/TranscriptSentences.h"
#include "audio/ClipLoudness.h"
#include "audio/Mp3ClipEncoder.h"
#include "base/Globals.h"
#include "base/PlainFile.h"
#include "base/PrivateFolder.h"
#include "base/SafeFileWriter.h"

#include <cstring>

using namespace CourseIds;

namespace
{
    // A stretch of a scratch file as a zip entry's source. The zip builder
    // holds every entry's stream until it writes the package, so the file
    // is opened only when the entry is written, and closed after it. A
    // failed read ends the package instead of leaving a short entry.
    class ScratchRegion : public InputStream
    {
    public:
        ScratchRegion (const File& f, int64 start, int64 length) : file (f), begin (start), size (length) {}

        int64 getTotalLength() override { return size; }
        bool isExhausted() override { return failed || position >= size; }
        int64 getPosition() override { return position; }
        bool setPosition (int64 pos) override { position = jlimit ((int64) 0, size, pos); return true; }

        int read (void* dest, int numBytes) override
        {
            if (failed)
                return -1;

            if (in == nullptr)
            {
                in = std::make_unique<FileInputStream> (file);

                if (in->failedToOpen())
                    return fail();
            }

            const int wanted = (int) jmin ((int64) numBytes, size - position);

            if (wanted <= 0)
                return 0;

            if (! in->setPosition (begin + position) || in->read (dest, wanted) != wanted)
                return fail();

            position += wanted;

            if (position >= size)
                in.reset();

            return wanted;
        }

    private:
        int fail()
        {
            failed = true;
            in.reset();
            return -1;
        }

        File file;
        int64 begin, size, position = 0;
        std::unique_ptr<FileInputStream> in;
        bool failed = false;
    };

    bool isFullDisk (const String& error)
    {
        return error.contains (String (std::strerror (ENOSPC)));
    }

    AnkiDeckExporter::Result failure (const String& message)
    {
        AnkiDeckExporter::Result r;
        r.message = message;
        return r;
    }

    AnkiDeckExporter::Result cannotWrite (const File& target, const String& reason, bool diskFull)
    {
        if (diskFull)
            return failure (TRANS ("There is not enough disk space to write the Anki deck.") + "\r\n" + target.getFullPathName());

        return failure (TRANS ("Can't write the Anki deck.") + "\r\n" + target.getFullPathName() + "\r\n" + reason);
    }

    String htmlOrEmpty (const var& v) { return AnkiCollection::toFieldHtml (v.toString()); }

    // The sentence's words with their times in its clip (which starts with
    // the padding before the sentence), "word 0.05-0.42" each, one a line;
    // empty when the sentence has no word times.
    String wordTimesText (const ValueTree& sentence, double sampleRate)
    {
        const auto times = TranscriptSentences::parseWordTimes (sentence[TranscriptSentences::WordTimes].toString());
        const auto words = StringArray::fromTokens (sentence[CourseIds::EnglishText].toString(), " \t\r\n", {});

        if (times.empty() || (int) times.size() != words.size() || sampleRate <= 0.0)
            return {};

        // (The padding is shorter for a sentence at the very start.)
        const auto start = (int64) sentence[CourseIds::StartSamples];
        const auto padding = (double) jmin (start, (int64) std::round (AnkiDeckExporter::paddingSeconds * sampleRate));
        StringArray lines;

        for (size_t i = 0; i < times.size(); ++i)
            lines.add (words[(int) i] + " " + String (((double) times[i].first + padding) / sampleRate, 2)
                       + "-" + String (((double) times[i].second + padding) / sampleRate, 2));

        return lines.joinIntoString ("\n");
    }
}

//==============================================================================
AnkiDeckExporter::AnkiDeckExporter (const ValueTree& c, const String& name) : course (c), courseName (name) {}

String AnkiDeckExporter::getDefaultDeckName() const
{
    auto title = course.getProperty (CourseName).toString().trim();
    return AnkiCollection::cleanDeckName ("vX::" + (title.isNotEmpty() ? title : courseName));
}

Array<int> AnkiDeckExporter::chooseSentences (bool unfamiliarOnly) const
{
    Array<int> chosen;

    for (int i = 0; i < course.getNumChildren(); ++i)
    {
        const auto sentence = course.getChild (i);

        if (sentence.hasType (SENTENCE) && (! unfamiliarOnly || (bool) sentence.getProperty (NeedReview)))
            chosen.add (i);
    }

    return chosen;
}

String AnkiDeckExporter::noteGuid (const String& name, int index)
{
    // Anki keeps GUIDs as text; sixteen hex digits of a hash are as unique
    // as its own random ones.
    return AnkiCollection::sha1Hex ("vX sentence|" + name + "|" + String (index)).substring (0, 16);
}

String AnkiDeckExporter::mediaName (const String& name, int index)
{
    // Anki's media folder is shared by all decks: the course name keeps the
    // clips of different courses apart.
    return "vx-" + File::createLegalFileName (name).replaceCharacter (' ', '_') + "-"
           + String (index + 1).paddedLeft ('0', 4) + ".mp3";
}

String AnkiDeckExporter::notesAbout (const String& noteBook, const String& english)
{
    const auto text = english.trim();

    if (text.isEmpty())
        return {};

    StringArray lines, found;
    lines.addLines (noteBook);

    for (auto& line : lines)
    {
        const auto trimmed = line.trim();

        if (trimmed.containsIgnoreCase (text) && ! trimmed.equalsIgnoreCase (text))
            found.add (trimmed);
    }

    return found.joinIntoString ("\n");
}

bool AnkiDeckExporter::readClip (AudioFormatReader& audio, int index, AudioBuffer<float>& clip) const
{
    const auto sentence = course.getChild (index);
    const auto pad = (int64) std::round (paddingSeconds * audio.sampleRate);
    const auto range = CourseModel::getAudioRange ((int64) sentence.getProperty (StartSamples) - pad,
                                                   (int64) sentence.getProperty (EndSamples) + pad,
                                                   audio.lengthInSamples);
    const int length = (int) range.getLength();
    const int channels = jlimit (1, 2, (int) audio.numChannels);
    clip.setSize (channels, length, false, false, true);

    if (length > 0 && ! audio.read (&clip, 0, length, range.getStart(), true, channels > 1))
        return false;

    if (channels > 1)
    {
        clip.addFrom (0, 0, clip, 1, 0, length);
        clip.applyGain (0, 0, length, 0.5f);
    }

    return true;
}

AnkiDeckExporter::Result AnkiDeckExporter::write (AudioFormatReader* audio, const File& target, const Options& options,
                                                  const ProgressCallback& progress, const StopCallback& shouldStop) const
{
    auto stopped = [&] { return shouldStop != nullptr && shouldStop(); };
    auto report = [&] (double p) { if (progress != nullptr) progress (p); };

    if (audio == nullptr || audio->sampleRate <= 0 || audio->lengthInSamples <= 0)
        return failure (TRANS ("This course has no audio, so it can't become an Anki deck."));

    const auto chosen = chooseSentences (options.unfamiliarOnly);

    if (chosen.isEmpty())
        return failure (options.unfamiliarOnly ? TRANS ("This course has no unfamiliar sentences to export.")
                                               : TRANS ("This course has no sentences to export."));

    // The zip's count of entries has 16 bits.
    if (chosen.size() > 60000)
        return failure (TRANS ("An Anki deck holds at most 60000 sentences of a course."));

    if (! Mp3ClipEncoder::isAvailable())
        return failure (TRANS ("Can't make MP3 audio: this system's FFmpeg has no MP3 encoder (libmp3lame)."));

    // The work files, deleted with their folder.
    PrivateFolder work ("vx-anki-");

    if (! work.wasCreated())
        return cannotWrite (target, "can't create a work folder in "
                                        + File::getSpecialLocation (File::tempDirectory).getFullPathName(), false);

    // The clips, one after the other in one work file.
    const auto clipsFile = work.getFolder().getChildFile ("clips");
    std::vector<std::pair<int64, int64>> clipRanges;
    std::vector<AnkiCollection::Note> notes;
    Result result;
    const auto title = course.getProperty (CourseName).toString().trim();
    const auto noteBook = course.getProperty (Notes).toString();

    {
        SafeFileWriter clips (clipsFile);
        AudioBuffer<float> clip;
        MemoryBlock mp3;
        int64 offset = 0;

        for (int k = 0; k < chosen.size(); ++k)
        {
            if (stopped())
            {
                result.outcome = Outcome::cancelled;
                return result;
            }

            const int index = chosen[k];
            const auto sentence = course.getChild (index);
            const auto length = (double) ((int64) sentence.getProperty (EndSamples) - (int64) sentence.getProperty (StartSamples) + 1);

            if (length / audio->sampleRate > maxClipSeconds)
            {
                ++result.tooLong;
                continue;
            }

            if (! readClip (*audio, index, clip))
                return failure (TRANS ("Can't read the course audio.") + "\r\n" + audio->getFormatName());

            String error;
            mp3.reset();
            ClipLoudness::normalise (clip.getWritePointer (0), clip.getNumSamples(), audio->sampleRate);

            if (! Mp3ClipEncoder::encode (clip.getReadPointer (0), clip.getNumSamples(), audio->sampleRate, mp3, &error))
                return failure (TRANS ("Can't make MP3 audio.") + "\r\n" + error);

            if (! clips.getStream().write (mp3.getData(), mp3.getSize()))
                return cannotWrite (target, clips.getErrorText(), isFullDisk (clips.getErrorText()));

            clipRanges.emplace_back (offset, (int64) mp3.getSize());
            offset += (int64) mp3.getSize();

            AnkiCollection::Note note;
            const auto english = sentence.getProperty (EnglishText).toString();
            note.guid = noteGuid (courseName, index);
            note.fields = { "[sound:" + mediaName (courseName, index) + "]",
                            htmlOrEmpty (english),
                            htmlOrEmpty (sentence.getProperty (ChineseText)),
                            AnkiCollection::toFieldHtml (title.isNotEmpty() ? title : courseName),
                            AnkiCollection::toFieldHtml (notesAbout (noteBook, english)),
                            AnkiCollection::toFieldHtml (wordTimesText (sentence, audio->sampleRate)) };
            note.templates.add (0);

            if (options.readCards && note.fields[2].isNotEmpty())
                note.templates.add (1);

            result.cards += note.templates.size();
            notes.push_back (std::move (note));
            report (0.9 * (k + 1) / chosen.size());
        }

        if (! clips.commit())
            return cannotWrite (target, clips.getErrorText(), isFullDisk (clips.getErrorText()));
    }

    if (notes.empty())
        return failure (TRANS ("Every chosen sentence is longer than 10 minutes: there is nothing to put on cards."));

    // The collection.
    const auto collectionFile = work.getFolder().getChildFile ("collection.anki2");
    const auto deck = AnkiCollection::cleanDeckName (options.deckName.isNotEmpty() ? options.deckName : getDefaultDeckName());
    String error;
    bool diskFull = false;

    if (! AnkiCollection::write (collectionFile, deck, notes, Time::currentTimeMillis(), &error, &diskFull))
        return cannotWrite (target, error, diskFull);

    // The package.
    DynamicObject::Ptr mediaMap (new DynamicObject());
    ZipFile::Builder zip;
    const auto now = Time::getCurrentTime();
    zip.addEntry (new ScratchRegion (collectionFile, 0, collectionFile.getSize()), 6, "collection.anki2", now);

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto sound = notes[i].fields[0].fromFirstOccurrenceOf ("[sound:", false, false).upToLastOccurrenceOf ("]", false, false);
        mediaMap->setProperty (String ((int) i), sound);
        zip.addEntry (new ScratchRegion (clipsFile, clipRanges[i].first, clipRanges[i].second), 0, String ((int) i), now);
    }

    const auto mediaJson = JSON::toString (var (mediaMap.get()), true);
    zip.addEntry (new MemoryInputStream (mediaJson.toRawUTF8(), mediaJson.getNumBytesAsUTF8(), true), 6, "media", now);

    if (stopped())
    {
        result.outcome = Outcome::cancelled;
        return result;
    }

    report (0.95);

    if (! SafeFileWriter::replace (target, [&] (OutputStream& out) { return zip.writeToStream (out, nullptr); }, &error))
        return cannotWrite (target, error.isNotEmpty() ? error : "can't read the work files", isFullDisk (error));

    report (1.0);
    result.outcome = Outcome::written;
    result.notes = (int) notes.size();
    result.bytes = target.getSize();
    return result;
}

AnkiDeckExporter::Result AnkiDeckExporter::exportCourseFile (const File& courseXml, const File& target, const Options& options,
                                                             const ProgressCallback& progress, const StopCallback& shouldStop)
{
    String error;
    const auto xml = CourseFiles::readCourseXml (courseXml, &error);

    if (xml == nullptr)
        return failure (TRANS ("Can't read the course.") + "\r\n" + courseXml.getFullPathName()
                        + (error.isNotEmpty() ? "\r\n" + error : String()));

    const auto audioFile = CourseModel::getCourseAudioFile (*xml, courseXml);
    std::unique_ptr<AudioFormatReader> reader;

    if (formatManager != nullptr && PlainFile::check (audioFile) == PlainFile::Status::ok)
        reader.reset (formatManager->createReaderFor (audioFile));

    AnkiDeckExporter exporter (ValueTree::fromXml (*xml), courseXml.getFileNameWithoutExtension());
    return exporter.write (reader.get(), target, options, progress, shouldStop);
}

AnkiDeckExporter::Result AnkiDeckExporter::exportLibraryCourse (const File& package, const File& target, const Options& options,
                                                                const ProgressCallback& progress, const StopCallback& shouldStop)
{
    PrivateFolder work ("vx-anki-");
    String error;

    if (! work.wasCreated() || ! CourseFiles::unpackPackage (package, work.getFolder(), &error))
        return failure (TRANS ("Can't read the course.") + "\r\n" + package.getFullPathName()
                        + (error.isNotEmpty() ? "\r\n" + error : String()));

    return exportCourseFile (work.getFolder().getChildFile (package.getFileNameWithoutExtension() + ".xml"), target, options,
                             progress, shouldStop);
}
