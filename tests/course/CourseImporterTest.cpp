/*
 * Checks that importing a recording yields a course XML and a waveform file that both agree with
 * the audio. The work is tested at three levels: the waveform and importer classes called
 * directly, the import behind its progress window, and the command line tool run as a process of
 * its own. Audio is generated, in places encoded or damaged, then imported, and the results are
 * parsed back or compared with what a JUCE AudioThumbnail saves for the same samples. The tests
 * share one work folder, and the tool refuses to import while its temp folder still holds files,
 * so tests that run it repeatedly must empty that folder in between.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/CourseTestSupport.h"
#include "course/CourseDates.h"
#include "course/CourseFiles.h"
#include "course/CourseImporter.h"
#include "course/ExAudioFileReader.h"
#include "course/WaveformFile.h"
#include "base/Globals.h"
#include "base/SystemData.h"

namespace
{
    File workFolder() { return File::getSpecialLocation (File::userHomeDirectory).getChildFile ("work"); }

    // One sentence of a course, in source samples. The expected values treat `end` as inclusive
    // between neighbours (the next start minus one), but the last sentence ends at the audio's
    // length itself.
    struct Sentence
    {
        int64 start, end;
        String text;
    };

    // Takes every child element whatever its tag. An absent attribute reads as 0 or as an empty
    // string, so the single sentence of a course without lyrics, which has no EnglishText, comes
    // out with empty text.
    std::vector<Sentence> sentencesOf (const XmlElement& course)
    {
        std::vector<Sentence> result;

        for (auto* s : course.getChildIterator())
            result.push_back ({ s->getStringAttribute ("StartSamples").getLargeIntValue(),
                                s->getStringAttribute ("EndSamples").getLargeIntValue(),
                                s->getStringAttribute ("EnglishText") });

        return result;
    }

    // Keeps the order in which the attributes stand in the element, so comparing the result checks
    // the order of the attributes as well as their presence.
    StringArray attributeNames (const XmlElement& e)
    {
        StringArray names;

        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));

        return names;
    }

    // Reads the inflated file field by field in the order it is stored, so the reads can't be
    // reordered. It returns void because the ASSERT macros need that; a fatal failure here ends
    // only this helper, and the calling test goes on.
    void expectWaveformFile (const File& smg, int64 length, int channels, int sampleRate)
    {
        SCOPED_TRACE (smg.getFullPathName());
        MemoryBlock raw;
        ASSERT_TRUE (smg.loadFileAsData (raw));
        ASSERT_GT (raw.getSize(), 2u);
        EXPECT_EQ ((uint8) raw[0], 0x78) << "a zlib stream, not gzip";
        EXPECT_EQ ((uint8) raw[1], 0xda) << "compression level 9";

        const auto data = inflateWaveformFile (smg);
        MemoryInputStream in (data, false);
        char magic[4];
        in.read (magic, 4);
        EXPECT_EQ (String (magic, 4), "jatm");
        EXPECT_EQ (in.readInt(), 64);
        EXPECT_EQ (in.readInt64(), length);
        EXPECT_EQ (in.readInt64(), length - length % 64) << "whole thumbnail samples analysed";
        // One entry for each whole 64 samples plus one more at the end. For 132300 samples that is
        // 1 + 2067 = 2068 entries, with 2067 * 64 = 132288 samples analysed.
        const int n = in.readInt();
        EXPECT_EQ (n, (int) (1 + length / 64));
        EXPECT_EQ (in.readInt(), channels);
        EXPECT_EQ (in.readInt(), sampleRate);
        EXPECT_EQ (in.readInt64(), 0);
        EXPECT_EQ (in.readInt64(), 0);
        // The header read so far takes 52 bytes (4 + 4 + 8 + 8 + 4 + 4 + 4 + 8 + 8); after it each
        // entry has a low and a high byte per channel. 2068 stereo entries make 52 + 8272 = 8324
        // bytes.
        EXPECT_EQ ((int64) data.getSize(), 52 + (int64) n * channels * 2);

        // The tone is loud: most thumbnail samples span a wide range.
        int loud = 0;

        // The last entry is left out: it lies past the analysed samples, so it says nothing about
        // the tone.
        for (int i = 0; i < n - 1; ++i)
            for (int c = 0; c < channels; ++c)
            {
                // The levels are signed bytes, the channels of one entry next to each other, low
                // before high. Without the cast to int8 a negative low level could compare as
                // larger than the high one.
                const auto lo = (int8) in.readByte();
                const auto hi = (int8) in.readByte();
                EXPECT_LE (lo, hi);
                loud += (hi - lo > 10) ? 1 : 0;
            }

        // More than half of the levels must be wide, which a file of the right size filled with
        // silence would fail.
        EXPECT_GT (loud, (n - 1) * channels / 2);
    }
}

//==============================================================================
TEST (WaveformFile, IsByteForByteWhatTheThumbnailSaves)
{
    ScopedServices services;

    // Stereo, a length that is not a multiple of 64, levels over the full
    // range including clipping and silence.
    const int64 length = 64 * 700 + 37;
    // 44837 samples give 44800 to analyse; the other 37 count towards the total length but never
    // reach either waveform.
    const int wholeLength = (int) (length - length % 64);
    AudioBuffer<float> buffer (2, wholeLength);
    // The fixed seed gives the same noise, and so the same levels, on every run.
    Random random (42);

    for (int i = 0; i < wholeLength; ++i)
    {
        // Every fifth group of 64 samples is silent; the others ramp from 0 to almost 2 over 3000
        // samples, so the upper half of the ramp can exceed full scale. Sample 2400 is in group
        // 37, which isn't silent, and gets noise of up to 1.6.
        const float envelope = (i / 64) % 5 == 0 ? 0.0f : (float) (i % 3000) / 1500.0f;
        buffer.setSample (0, i, envelope * (random.nextFloat() * 2.0f - 1.0f));
        buffer.setSample (1, i, 0.5f * std::sin ((float) i * 0.01f));
    }

    AudioThumbnailCache cache (1);
    AudioThumbnail thumbnail (64, *formatManager, cache);
    thumbnail.reset (2, 44100.0, length);
    // The thumbnail is told the full length but fed only the whole groups, so its saved header has
    // the same total and finished counts as the other side must write.
    thumbnail.addBlock (0, buffer, 0, wholeLength);
    MemoryOutputStream expected;
    thumbnail.saveTo (expected);

    // Added in two parts, in either order, as the importer's threads do.
    WaveformData waveform (2, 44100.0, length, 64);
    // The second part holds the 25600 samples from 19200 on. The cut is at a multiple of 64, so no
    // thumbnail sample is split between the two parts.
    AudioBuffer<float> second (2, wholeLength - 64 * 300);
    second.copyFrom (0, 0, buffer, 0, 64 * 300, second.getNumSamples());
    second.copyFrom (1, 0, buffer, 1, 64 * 300, second.getNumSamples());
    waveform.addBlock (64 * 300, second, second.getNumSamples());
    waveform.addBlock (0, buffer, 64 * 300);
    // The finished count is part of the header, so leaving this out would make the comparison fail
    // even with every level right.
    waveform.setFinishedSamples (wholeLength);
    MemoryOutputStream written;
    waveform.writeTo (written);

    // Fatal on purpose: the memcmp below reads as many bytes as the expected data has, and would
    // run past a shorter result.
    ASSERT_EQ (written.getDataSize(), expected.getDataSize());
    EXPECT_EQ (memcmp (written.getData(), expected.getData(), expected.getDataSize()), 0);

    // And the compressed file loads back into a thumbnail.
    const auto file = workFolder().getChildFile ("w.smg");
    ASSERT_TRUE (WaveformFile::write (waveform, file));
    // Built with 1024 samples per thumbnail sample instead of the file's 64, and with no channels
    // or length yet, so the values checked below can only come from the file.
    AudioThumbnail loaded (1024, *formatManager, cache);
    ASSERT_TRUE (WaveformFile::read (loaded, file));
    EXPECT_EQ (loaded.getNumChannels(), 2);
    EXPECT_EQ (loaded.getNumSamplesFinished(), wholeLength);
    // The total length includes the 37 samples that were never analysed: 44837 / 44100 is about
    // 1.0167 s.
    EXPECT_NEAR (loaded.getTotalLength(), (double) length / 44100.0, 1e-9);
}

// Compressing while the levels come in lets go of the levels it has
// compressed: the file is the same, whether the analysis finished or was
// stopped after some of them were let go.
TEST (WaveformFile, CompressingInTheBackgroundKeepsEveryLevel)
{
    ScopedServices services;
    const int64 length = 64 * 300000 + 5; // several pages of levels
    // A block is 1024 thumbnail samples, a whole number of them, so each block can be declared
    // ready as soon as it has been added.
    const int block = 64 * 1024;
    Random random (3);
    AudioBuffer<float> buffer (2, block);

    for (const bool stopped : { false, true })
    {
        SCOPED_TRACE (stopped ? "stopped" : "finished");
        // Both objects get exactly the same blocks. `plain` keeps all its levels and is the
        // reference for `streamed`, which compresses while it is being filled.
        WaveformData plain (2, 44100.0, length, 64), streamed (2, 44100.0, length, 64);
        streamed.startCompressing();
        // The finished run goes to 19200000, leaving out the 5 odd samples; the stopped one ends
        // at 16000000. Both are multiples of 64, so the shorter last block also ends on a
        // thumbnail sample.
        const int64 end = stopped ? 64 * 250000 : length - length % 64;
        int64 position = 0;

        for (; position < end; position += block)
        {
            // The last block is cut at `end`: 63488 samples in the finished run and 9216 in the
            // stopped one.
            const int n = (int) jmin ((int64) block, end - position);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * (float) ((position / block) % 7) / 7.0f);

            plain.addBlock (position, buffer, n);
            streamed.addBlock (position, buffer, n);
            // Counted in thumbnail samples from the start of the recording, not in source samples
            // and not per block: 1024 after the first block, 2048 after the second. It comes after
            // addBlock because the levels have to be there before they are declared ready.
            streamed.markReady ((position + n) / 64);

            // This is the start of block 160. The runs have 293 and 245 blocks, so each of them
            // pauses here once, with more levels still to come afterwards.
            if (position == 64 * 160 * 1024)
                Thread::sleep (300); // lets the compression catch up and let go of pages
        }

        plain.setFinishedSamples (end);
        streamed.setFinishedSamples (end);
        streamed.stopCompressing();
        // Only a run that reached the end keeps its compressed form. A stopped one must still
        // write a correct file, which the comparison below checks.
        EXPECT_EQ (streamed.hasCompressed(), ! stopped);

        const auto expectedFile = workFolder().getChildFile ("plain.smg");
        const auto streamedFile = workFolder().getChildFile ("streamed.smg");
        ASSERT_TRUE (WaveformFile::write (plain, expectedFile));
        ASSERT_TRUE (WaveformFile::write (streamed, streamedFile));
        // Compares the inflated contents, since two zlib streams can differ byte for byte and
        // still hold the same data.
        EXPECT_EQ (inflateWaveformFile (streamedFile), inflateWaveformFile (expectedFile));

        // The uncompressed form must be complete too, although the levels let go of are no longer
        // held as they were added.
        MemoryOutputStream uncompressed;
        EXPECT_TRUE (streamed.writeTo (uncompressed));
        EXPECT_EQ (uncompressed.getMemoryBlock(), inflateWaveformFile (expectedFile));
    }
}

// Joining parts decoded on several threads must leave no trace at the seams, either for WAV or for
// Ogg Vorbis, where decoding from the middle of a stream is harder to get exact. The reference is
// decoded in one go from start to end.
TEST (CourseImporter, LongRecordingsDecodedInPartsGiveTheSameWaveform)
{
    ScopedServices services;

    for (auto* name : { "long.wav", "long.ogg" })
    {
        SCOPED_TRACE (name);
        const auto audio = workFolder().getChildFile (name);
        // The extra 1000 samples make the WAV 3308500 samples long, 20 more than a multiple of 64,
        // so the unanalysed tail is covered as well.
        ASSERT_TRUE (writeTestAudio (audio, 75 * 44100 + 1000, 44100.0, 2));

        CourseImporter importer (audio, "long", workFolder());
        importer.setDecodingThreads (3);
        ASSERT_EQ (importer.run (false), CourseImporter::Result::ok);

        // The same waveform made by the thumbnail itself from one reader,
        // start to end.
        std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (audio));
        const int64 length = reader->lengthInSamples;
        // The reference stops at the last whole thumbnail sample but is reset with the full
        // length, as the byte comparison includes both counts.
        const int64 wholeLength = length - length % 64;
        AudioThumbnailCache cache (1);
        AudioThumbnail thumbnail (64, *formatManager, cache);
        thumbnail.reset (2, 44100.0, length);
        // A multiple of 64, so that each read starts on a thumbnail sample. Another size would
        // split some of them between two addBlock calls and change the reference.
        AudioBuffer<float> buffer (2, 64 * 1000);

        for (int64 pos = 0; pos < wholeLength; pos += buffer.getNumSamples())
        {
            const int n = (int) jmin ((int64) buffer.getNumSamples(), wholeLength - pos);
            reader->read (&buffer, 0, n, pos, true, true);
            thumbnail.addBlock (pos, buffer, 0, n);
        }

        MemoryOutputStream expected;
        thumbnail.saveTo (expected);
        const auto written = inflateWaveformFile (importer.getWaveformFile());
        // Must hold before the memcmp, which takes its byte count from the expected data.
        ASSERT_EQ (written.getSize(), expected.getDataSize());
        EXPECT_EQ (memcmp (written.getData(), expected.getData(), expected.getDataSize()), 0);
    }

    // Stopped half way: false, and the file says how much it covers.
    const auto audio = workFolder().getChildFile ("long.wav");
    CourseImporter importer (audio, "stopped", workFolder());
    importer.setDecodingThreads (2);
    // The steps of an import called one by one: the source has to be open before its waveform can
    // be built.
    ASSERT_TRUE (importer.openSource());
    double shown = 0.0;
    // The two callbacks work together through `shown`: the first stores the progress, the second
    // asks for a stop once it is above 0.3. A file can still be written after the false result.
    EXPECT_FALSE (importer.buildWaveform ([&] (double p) { shown = p; }, [&] { return shown > 0.3; }));
    EXPECT_TRUE (importer.writeWaveformFile());
    WaveformFile::Header header;
    ASSERT_TRUE (WaveformFile::readHeader (importer.getWaveformFile(), header));
    // Some audio was analysed but not all of it, so a reader of the header can tell a partial
    // waveform from a complete one.
    EXPECT_GT (header.finishedSamples, 0);
    EXPECT_LT (header.finishedSamples, header.totalSamples);
}

//==============================================================================
TEST (LyricsFile, CutsTheCourseAtItsTimeTags)
{
    ScopedServices services;
    const auto audio = workFolder().getChildFile ("talk.wav");
    ASSERT_TRUE (writeTestAudio (audio, 441000)); // 10 s at 44100 Hz

    // One open importer serves all the cases. Its 441000 samples set the end of the last sentence
    // and decide which lines lie beyond the audio.
    CourseImporter importer (audio, "course", workFolder());
    ASSERT_TRUE (importer.openSource());

    // A lyrics text and the sentences it must give, in order; an empty list means that no sentence
    // is added.
    struct Case
    {
        const char* what;
        const char* lrc;
        std::vector<Sentence> expected;
    };

    // Times turn into samples at 44100 per second, so 3.50 s is 154350 and the sentence before it
    // ends at 154349. A first line later than one second is pulled back to 0, one at exactly 1.0 s
    // is not. Two lines at 4.00 s would leave the first as 176400 to 176399, which is empty, so it
    // is dropped. The digits after the point are a count of hundredths, however many there are:
    // "01.250" is 1 + 250 / 100 = 3.5 s.
    const Case cases[] = {
        { "sorted by time; 1.0 s is not moved to 0",
          "[00:03.50]second\n[00:01.00]first\n",
          { { 44100, 154349, "first" }, { 154350, 441000, "second" } } },
        { "a first line after one second starts at 0",
          "[00:02.00]one\r\n[00:05.00]two\r\n",
          { { 0, 220499, "one" }, { 220500, 441000, "two" } } },
        { "the same tag twice: the empty first one is dropped",
          "[00:01.00]a\n[00:04.00]p\n[00:04.00]q\n",
          { { 44100, 176399, "a" }, { 176400, 441000, "q" } } },
        { "the same tag twice at 0",
          "[00:00.00]a\n[00:00.00]b\n[00:02.00]c\n",
          { { 0, 88199, "b" }, { 88200, 441000, "c" } } },
        { "metadata tags: only the last one at 0 stays, up to the first line",
          "[ar:Someone]\n[ti:Title]\n[00:01.50]x\n",
          { { 0, 66149, "" }, { 66150, 441000, "x" } } },
        { "lines without a tag are ignored; the next line is still read",
          "junk\n[00:01.00]a\nmore junk\n   [00:02.00]   b\n",
          { { 44100, 88199, "a" }, { 88200, 441000, "b" } } },
        { "three digits after the point count as hundredths",
          "[00:00.50]a\n[00:01.250]b\n",
          { { 22050, 154349, "a" }, { 154350, 441000, "b" } } },
        { "\".345\" is 3.45 s",
          "[00:00.10]x\n[00:00.345]a\n[00:05.00]b\n",
          { { 4410, 152144, "x" }, { 152145, 220499, "a" }, { 220500, 441000, "b" } } },
        { "only the first time tag of a line counts",
          "[00:01.00][00:05.00]both\n",
          { { 44100, 441000, "both" } } },
        { "carriage returns alone end lines",
          "[00:01.00]a\r[00:02.00]b",
          { { 44100, 88199, "a" }, { 88200, 441000, "b" } } },
        { "lines at or beyond the end of the audio are left out",
          "[00:01.00]a\n[00:10.00]end\n[01:00.00]later\n",
          { { 44100, 441000, "a" } } },
        { "a negative time counts from the start",
          "[-01:00.00]a\n[00:00.20]b\n",
          { { 0, 8819, "a" }, { 8820, 441000, "b" } } },
        { "absurd numbers do not wrap round",
          "[-2147483648:00.00]a\n[99999999999999999999:00.00]b\n[00:00.50]c\n",
          { { 0, 22049, "a" }, { 22050, 441000, "c" } } },
        { "no time tags: no sentences",
          "just text\n\n",
          {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto lrc = workFolder().getChildFile ("lyrics.lrc");
        lrc.replaceWithText (c.lrc);

        // A fresh element for each case, so no sentence of an earlier case can be counted in this
        // one.
        XmlElement course ("COURSE");
        importer.readLyricsFile (lrc, course);
        const auto got = sentencesOf (course);

        // Fatal because the loop below indexes both lists with the same `i`.
        ASSERT_EQ (got.size(), c.expected.size());

        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ (got[i].start, c.expected[i].start) << i;
            EXPECT_EQ (got[i].end, c.expected[i].end) << i;
            EXPECT_EQ (got[i].text, c.expected[i].text) << i;
        }

        // Sentences from a lyrics file carry the review attributes from the start, with EndSamples
        // last. The single sentence of a course without lyrics has only the start and the end.
        for (auto* s : course.getChildIterator())
            EXPECT_EQ (attributeNames (*s),
                       StringArray ({ "StartSamples", "EnglishText", "ChineseText", "NeedReview", "NextIntervalDays",
                                      "TotalReviews", "CorrectTimes", "EndSamples" }));
    }
}

// The limit itself is refused: 22050 samples are exactly half a second at 44100 Hz, while 22491
// are 0.51 s and pass.
TEST (CourseImporter, RefusesRecordingsOfHalfASecondOrLess)
{
    ScopedServices services;
    struct Case { int64 samples; bool accepted; };
    const Case cases[] = { { 22050, false }, { 22491, true } };

    for (auto& c : cases)
    {
        const auto audio = workFolder().getChildFile ("short.wav");
        ASSERT_TRUE (writeTestAudio (audio, c.samples));
        // A folder for each case, so the number of files in it comes from this import alone.
        const auto folder = workFolder().getChildFile ("course" + String (c.samples));

        CourseImporter importer (audio, "name", folder);
        const auto result = importer.run (true);

        EXPECT_EQ (result == CourseImporter::Result::ok, c.accepted) << c.samples;
        // An accepted import leaves two files, the XML and the waveform. A folder that was never
        // made counts as 0 too.
        EXPECT_EQ (folder.getNumberOfChildFiles (File::findFiles), c.accepted ? 2 : 0) << "nothing written when refused";

        if (c.accepted)
        {
            auto course = CourseFiles::readCourseXml (importer.getXmlFile());
            ASSERT_NE (course, nullptr);
            const auto got = sentencesOf (*course);
            ASSERT_EQ (got.size(), 1u);
            // Without lyrics the whole recording is one sentence, from 0 to the length.
            EXPECT_EQ (got[0].start, 0);
            EXPECT_EQ (got[0].end, c.samples);
        }
    }

    // The test writes no such .txt file, so this covers a source that can't be opened as audio,
    // with a result code that tells it from other failures.
    CourseImporter notAudio (workFolder().getChildFile ("short.wav").withFileExtension ("txt"), "x", workFolder());
    EXPECT_EQ (notAudio.run (true), CourseImporter::Result::invalidAudio);
}

// Checks the XML down to the order of its attributes and the text of its values, as strings, so a
// change in number or date format is noticed and not only a change in value.
TEST (CourseImporter, WritesTheNewCourseXml)
{
    ScopedServices services;
    const auto audio = workFolder().getChildFile ("My talk.wav");
    ASSERT_TRUE (writeTestAudio (audio, 100000));

    // The second argument names the files of the course. The CourseName inside the XML comes from
    // the audio file's name instead, here "My talk".
    CourseImporter importer (audio, "2026-1214-1358-12", workFolder());
    // Needed before the XML is made, since CourseLength and the end of the sentence come from the
    // opened audio.
    ASSERT_TRUE (importer.openSource());
    // Months count from 0 in JUCE's Time, so 11 is December and LearnDate must read "14 Dec 2026".
    // A fixed time is passed in to make the date predictable.
    ASSERT_TRUE (importer.createCourseXml (Time (2026, 11, 14, 13, 58, 12, 0, true)));

    const auto text = importer.getXmlFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    auto course = CourseFiles::readCourseXml (importer.getXmlFile());
    ASSERT_NE (course, nullptr);
    EXPECT_EQ (course->getTagName(), "COURSE");
    EXPECT_EQ (attributeNames (*course),
               StringArray ({ "AudioFile", "LearnDate", "CourseName", "CourseLength", "TotalSentences",
                              "TotalNeedReview", "NextNeedReview", "NowStatus" }));
    EXPECT_EQ (course->getStringAttribute ("AudioFile"), audio.getFullPathName());
    EXPECT_EQ (course->getStringAttribute ("LearnDate"), "14 Dec 2026 13:58:12");
    EXPECT_EQ (course->getStringAttribute ("CourseName"), "My talk");
    EXPECT_EQ (course->getStringAttribute ("CourseLength"), "100000");
    EXPECT_EQ (course->getStringAttribute ("TotalSentences"), "1");
    EXPECT_EQ (course->getStringAttribute ("TotalNeedReview"), "0");
    EXPECT_EQ (course->getStringAttribute ("NextNeedReview"), "0");
    EXPECT_EQ (course->getStringAttribute ("NowStatus"), "0");

    ASSERT_EQ (course->getNumChildElements(), 1);
    auto* sentence = course->getChildElement (0);
    EXPECT_EQ (sentence->getTagName(), "SENTENCE");
    EXPECT_EQ (attributeNames (*sentence), StringArray ({ "StartSamples", "EndSamples" }));
    EXPECT_EQ (sentence->getStringAttribute ("EndSamples"), "100000");
}

//==============================================================================
// vxtool import of each format, with and without a lyrics file beside it.
TEST (VxToolImport, ImportsEachFormatWithAndWithoutLyrics)
{
    ScopedServices services;
    const auto source = workFolder().getChildFile ("source.wav");
    ASSERT_TRUE (writeTestAudio (source, 3 * 44100, 44100.0, 2));

    // An empty encoder list means the WAV source is copied as it is; otherwise the list holds the
    // ffmpeg arguments for the format.
    struct Format { const char* extension; StringArray encoder; };
    const Format formats[] = {
        { "wav", {} },
        { "flac", { "-c:a", "flac" } },
        { "ogg", { "-c:a", "libvorbis", "-q:a", "4" } },
        { "mp3", { "-c:a", "libmp3lame", "-b:a", "128k" } },
    };

    for (auto& format : formats)
    {
        for (bool withLyrics : { false, true })
        {
            const String tag (String (format.extension) + (withLyrics ? "-lrc" : ""));
            SCOPED_TRACE (tag);

            // A folder for each combination keeps a talk.lrc from one run from lying beside the
            // audio of a run that should have no lyrics.
            const auto dir = workFolder().getChildFile (tag);
            dir.createDirectory();
            const auto audio = dir.getChildFile ("talk." + String (format.extension));

            if (format.encoder.isEmpty())
            {
                ASSERT_TRUE (source.copyFileTo (audio));
            }
            else
            {
                // Needs an ffmpeg with these encoders on the machine; without it the test fails
                // here and not in the import. "-y" overwrites a file left from an earlier run
                // instead of asking.
                StringArray command { "ffmpeg", "-v", "error", "-y", "-i", source.getFullPathName() };
                command.addArray (format.encoder);
                command.add (audio.getFullPathName());
                ASSERT_EQ (runProcess (command), 0);
            }

            // The lyrics file has the audio's name with another extension and isn't mentioned on
            // the command line, so the tool has to find it by itself.
            if (withLyrics)
                dir.getChildFile ("talk.lrc").replaceWithText ("[00:00.50]Hello there.\n[00:01.75]Goodbye.\n");

            // The expected length is what the reader reports for the encoded file, as a lossy
            // format need not come back with exactly the 132300 samples of the source.
            std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (audio));
            ASSERT_NE (reader, nullptr);
            const int64 length = reader->lengthInSamples;

            const auto out = dir.getChildFile ("course");
            String output;
            ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "import", audio.getFullPathName(), "--folder", out.getFullPathName() },
                                   &output), 0) << output;

            // The tool picks the course name itself, so the test takes it from the "course: " line
            // of the output to find the files. The 17 characters checked below fit a name such as
            // 2026-1214-1358-12.
            const auto name = output.fromFirstOccurrenceOf ("course: ", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
            EXPECT_TRUE (output.contains ("sentences: " + String (withLyrics ? 2 : 1))) << output;
            // Stops at the point, as the fraction of a second can vary with the format.
            EXPECT_TRUE (output.contains ("length: 0:03.")) << output;
            EXPECT_TRUE (output.contains ("time: ")) << output;
            EXPECT_EQ (name.length(), 17) << output;

            auto course = CourseFiles::readCourseXml (out.getChildFile (name + ".xml"));
            ASSERT_NE (course, nullptr);
            EXPECT_EQ (attributeNames (*course),
                       StringArray ({ "AudioFile", "LearnDate", "CourseName", "CourseLength", "TotalSentences",
                                      "TotalNeedReview", "NextNeedReview", "NowStatus" }));
            EXPECT_EQ (course->getStringAttribute ("AudioFile"), audio.getFullPathName());
            EXPECT_EQ (course->getStringAttribute ("CourseName"), "talk");
            EXPECT_EQ (course->getStringAttribute ("CourseLength"), String (length));
            EXPECT_EQ (course->getStringAttribute ("NowStatus"), "0");

            const auto learnDate = course->getStringAttribute ("LearnDate");
            // The last nine characters are a space and the time, as in " 13:58:12". Without them
            // the date must survive being parsed and formatted again, which shows it is in the
            // program's own format without knowing today's date.
            EXPECT_EQ (CourseDates::formatDate (CourseDates::parseDate (learnDate.dropLastCharacters (9))),
                       learnDate.dropLastCharacters (9));
            // In " 13:58:12" the character at index 3 is the first colon, so this checks that the
            // hour has two digits.
            EXPECT_EQ (learnDate.getLastCharacters (9).substring (3, 4), ":");

            const auto sentences = sentencesOf (*course);
            EXPECT_EQ (course->getStringAttribute ("TotalSentences"), String ((int) sentences.size()));

            if (withLyrics)
            {
                ASSERT_EQ (sentences.size(), 2u);
                // 0.50 s is 22050 and stays there, being less than a second in; 1.75 s is 77175,
                // so the first sentence ends one sample before it.
                EXPECT_EQ (sentences[0].start, 22050);
                EXPECT_EQ (sentences[0].end, 77174);
                EXPECT_EQ (sentences[0].text, "Hello there.");
                EXPECT_EQ (sentences[1].start, 77175);
                EXPECT_EQ (sentences[1].end, length);
                EXPECT_EQ (sentences[1].text, "Goodbye.");
            }
            else
            {
                ASSERT_EQ (sentences.size(), 1u);
                EXPECT_EQ (sentences[0].start, 0);
                EXPECT_EQ (sentences[0].end, length);
            }

            expectWaveformFile (out.getChildFile (name + ".smg"), length, 2, 44100);
        }
    }
}

// Both refusals end with exit code 1, so the test tells them apart by the message.
TEST (VxToolImport, RefusesAFullTempFolderAndBadFiles)
{
    const auto temp = SystemData::getTempFolder();
    temp.createDirectory();
    temp.getChildFile ("left-over.xml").replaceWithText ("x");

    const auto notAudio = workFolder().getChildFile ("notes.txt");
    workFolder().createDirectory();
    notAudio.replaceWithText ("hello");

    String output;
    // Two things are wrong here, the occupied temp folder and the file. The message must be about
    // the folder, so the folder is checked before the audio is reported as bad.
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "import", notAudio.getFullPathName() }, &output), 1);
    EXPECT_TRUE (output.contains ("temp folder")) << output;

    // With the folder out of the way the same command gets as far as the audio file.
    temp.deleteRecursively();
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "import", notAudio.getFullPathName() }, &output), 1);
    EXPECT_TRUE (output.contains ("not an audio file")) << output;
    // A refused import must leave no files in the temp folder, or the next import would be refused
    // because of them.
    EXPECT_EQ (temp.getNumberOfChildFiles (File::findFiles), 0);
}

//==============================================================================
TEST (ExAudioFileReader, ImportsBehindItsProgressWindow)
{
    ScopedServices services;
    ScriptedResponder responder;
    const auto audio = workFolder().getChildFile ("talk.wav");
    ASSERT_TRUE (writeTestAudio (audio, 5 * 44100));

    ASSERT_TRUE (ExAudioFileReader::importAudioFile (audio));
    // A successful import shows no message box; any box would have been recorded by the responder.
    EXPECT_TRUE (responder.requests.empty());

    const auto xml = CourseFiles::getTempCourseFile (TempCourseFileKind::xml);
    const auto smg = CourseFiles::getTempCourseFile (TempCourseFileKind::waveform);
    ASSERT_TRUE (xml.existsAsFile());
    // The XML and the waveform belong together by their common base name, which the rebuild below
    // relies on to replace the right file.
    EXPECT_EQ (xml.getFileNameWithoutExtension(), smg.getFileNameWithoutExtension());
    EXPECT_EQ (xml.getFileNameWithoutExtension().length(), 17);
    expectWaveformFile (smg, 5 * 44100, 1, 44100);

    // Rebuilding the waveform of new audio leaves the XML alone.
    const auto rendered = SystemData::getTempFolder().getChildFile (xml.getFileNameWithoutExtension() + ".ogg");
    ASSERT_TRUE (writeTestAudio (rendered, 3 * 44100));
    const auto xmlBefore = xml.loadFileAsString();
    {
        ExAudioFileReader rebuild (rendered, rendered.getFileNameWithoutExtension(), SystemData::getTempFolder());
        // Passing false builds only the waveform. The new audio has the base name of the course,
        // so its waveform replaces the one of the original recording.
        ASSERT_TRUE (rebuild.runImport (false));
        EXPECT_EQ (rebuild.getSourceLength(), 3 * 44100);
    }
    EXPECT_EQ (xml.loadFileAsString(), xmlBefore);
    WaveformFile::Header header;
    ASSERT_TRUE (WaveformFile::readHeader (smg, header));
    // The total went from 220500 to 132300 samples, so the waveform really was rebuilt, while the
    // XML still describes the first recording.
    EXPECT_EQ (header.totalSamples, 3 * 44100);
}

TEST (ExAudioFileReader, ReportsAFileThatIsNotAudioAndCleansUp)
{
    ScopedServices services;
    ScriptedResponder responder;
    const auto notAudio = workFolder().getChildFile ("notes.wav");
    workFolder().createDirectory();
    // Starts with the tag of a WAV file and has its extension, so neither of the two is enough for
    // the file to be accepted.
    notAudio.replaceWithText ("RIFF but not really");

    EXPECT_FALSE (ExAudioFileReader::importAudioFile (notAudio));
    // Exactly one box: the user is told once, and not again by each layer that passes the failure
    // on.
    ASSERT_EQ (responder.requests.size(), 1u);
    EXPECT_EQ (responder.last().icon, MessageBoxIconType::InfoIcon);
    EXPECT_EQ (responder.last().title, "Oops");
    EXPECT_EQ (responder.last().text, "Invalid audio file!");
    EXPECT_FALSE (SystemData::getTempFolder().exists());
}

//==============================================================================
namespace
{
    // Keeps the first `bytes` bytes of a file.
    void cutFile (const File& f, int64 bytes)
    {
        MemoryBlock data;
        ASSERT_TRUE (f.loadFileAsData (data));
        // The helper can only shorten: a larger size would make the block grow and add bytes that
        // were never in the file.
        ASSERT_LE (bytes, (int64) data.getSize());
        data.setSize ((size_t) bytes);
        ASSERT_TRUE (f.replaceWithData (data.getData(), data.getSize()));
    }

    // Overwrites the bytes at `offset`.
    void patchFile (const File& f, int64 offset, std::initializer_list<uint8> bytes)
    {
        // The file keeps its size, so `offset` and the bytes after it must lie inside it.
        MemoryBlock data;
        ASSERT_TRUE (f.loadFileAsData (data));
        int64 i = offset;

        for (auto b : bytes)
            data[(size_t) i++] = (char) b;

        ASSERT_TRUE (f.replaceWithData (data.getData(), data.getSize()));
    }

    // Where a WAV file's "data" chunk starts (its tag).
    int64 wavDataChunk (const File& f)
    {
        MemoryBlock data;
        f.loadFileAsData (data);
        const char* bytes = (const char*) data.getData();

        // The search starts at 12, behind the "RIFF" tag, the size and the "WAVE" tag, and covers
        // only the first 256 bytes. The result points to the tag: the chunk's size is 4 bytes
        // further on and the samples 8, which is why callers add those numbers. Without a match it
        // is -1.
        for (int64 i = 12; i + 4 <= (int64) jmin ((size_t) 256, data.getSize()); ++i)
            if (std::memcmp (bytes + i, "data", 4) == 0)
                return i;

        return -1;
    }
}

// A header that promises more audio than the file holds makes no longer
// course: the course is as long as the data that decodes, and a header with
// no data behind it is refused.
TEST (CourseImporter, TakesItsLengthFromTheAudioDataNotTheHeader)
{
    ScopedServices services;
    constexpr int64 second = 44100;

    struct Case
    {
        const char* what;
        const char* extension;
        int64 samples;
        std::function<void (const File&)> damage;
        // A range and not one value, because a cut in compressed data can't be placed at an exact
        // sample.
        int64 expectedMin, expectedMax; // 0, 0: refused
    };

    // The cut WAV keeps 8 bytes of tag and size plus 2 * 110250 bytes, so exactly 110250 samples
    // remain. Keeping 60% of a FLAC's bytes gives only roughly 60% of its time, hence 2 to 4 s.
    // The patched FLAC byte 21 keeps 0xf in its high nibble because that half belongs to the bit
    // depth (16 bits, stored minus one); only the low half is part of the sample count.
    const Case cases[] = {
        { "whole WAV", "wav", 5 * second, [] (const File&) {}, 5 * second, 5 * second },
        // 16-bit mono: 2.5 s of data left.
        { "WAV cut short", "wav", 5 * second,
          [] (const File& f) { cutFile (f, wavDataChunk (f) + 8 + 2 * (5 * second / 2)); },
          5 * second / 2, 5 * second / 2 },
        { "WAV header only", "wav", 5 * second, [] (const File& f) { cutFile (f, 64); }, 0, 0 },
        // The data chunk's size claims almost 4 GB.
        { "WAV declaring 4 GB", "wav", 3 * second,
          [] (const File& f) { patchFile (f, wavDataChunk (f) + 4, { 0xf0, 0xff, 0xff, 0xff }); }, 3 * second,
          3 * second },
        { "whole FLAC", "flac", 5 * second, [] (const File&) {}, 5 * second, 5 * second },
        { "FLAC cut short", "flac", 5 * second, [] (const File& f) { cutFile (f, f.getSize() * 6 / 10); },
          2 * second, 4 * second },
        { "FLAC header only", "flac", 5 * second, [] (const File& f) { cutFile (f, 64); }, 0, 0 },
        // STREAMINFO's 36-bit sample count (the low nibble of byte 21 and
        // bytes 22..25) set to 2^32 - 1: a 27-hour recording.
        { "FLAC declaring 2^32-1 samples", "flac", 3 * second,
          [] (const File& f) { patchFile (f, 21, { 0xf0, 0xff, 0xff, 0xff, 0xff }); }, 3 * second, 3 * second },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto audio = workFolder().getChildFile ("header." + String (c.extension));
        ASSERT_TRUE (writeTestAudio (audio, c.samples));
        c.damage (audio);

        // Built from the case's description, so each case has its own folder and the count of
        // files below can't include those of another.
        const auto folder = workFolder().getChildFile (String (c.what).replaceCharacter (' ', '-'));
        CourseImporter importer (audio, "name", folder);
        const auto result = importer.run (true);

        // A refused file leaves nothing to compare, only the result code and an empty or absent
        // folder.
        if (c.expectedMax == 0)
        {
            EXPECT_EQ (result, CourseImporter::Result::invalidAudio);
            EXPECT_EQ (folder.getNumberOfChildFiles (File::findFiles), 0);
            continue;
        }

        ASSERT_EQ (result, CourseImporter::Result::ok);
        const auto length = importer.getSourceLength();
        EXPECT_GE (length, c.expectedMin);
        EXPECT_LE (length, c.expectedMax);

        auto course = CourseFiles::readCourseXml (importer.getXmlFile());
        ASSERT_NE (course, nullptr);
        // The length has to agree in four places: the importer, the XML, the end of the last
        // sentence and the waveform header. If one of them used the header's claim, it would
        // differ here.
        EXPECT_EQ (course->getStringAttribute ("CourseLength").getLargeIntValue(), length);
        EXPECT_EQ (sentencesOf (*course).back().end, length);

        WaveformFile::Header header;
        ASSERT_TRUE (WaveformFile::readHeader (importer.getWaveformFile(), header));
        EXPECT_EQ (header.totalSamples, length);

        // What the course ends with is real audio, not the silence a reader
        // gives past the end of its data.
        std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (audio));
        ASSERT_NE (reader, nullptr);
        // The test tone is well above 0.01 in any 2000 samples, while a reader asked for samples
        // past its data gives zeros.
        AudioBuffer<float> tail (1, 2000);
        reader->read (&tail, 0, 2000, length - 2000, true, false);
        EXPECT_GT (tail.getMagnitude (0, 2000), 0.01f);
    }

    // vxtool info tells when the header and the data disagree.
    const auto cut = workFolder().getChildFile ("cut.wav");
    ASSERT_TRUE (writeTestAudio (cut, 2 * second));
    // Here 2 * `second` is a number of bytes: 88200 bytes of 16-bit mono are 44100 samples, so one
    // of the two seconds declared by the header is left.
    cutFile (cut, wavDataChunk (cut) + 8 + 2 * second);
    String output;
    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "info", cut.getFullPathName() }, &output), 0) << output;
    EXPECT_TRUE (output.contains ("length: 44100 samples (0:01.00")) << output;
    EXPECT_TRUE (output.contains ("header: 88200 samples")) << output;
    EXPECT_TRUE (output.contains ("the header declares more")) << output;
}

// An import killed at any moment leaves either no course in the temp folder
// or a whole one (an XML that reads and the waveform file of all of its
// audio), and the next import clears what the killed one left behind.
TEST (VxToolImport, AKillAtAnyMomentLeavesNoCourseOrAWholeOne)
{
    ScopedServices services;
    const auto audio = workFolder().getChildFile ("long.wav");
    const int64 length = 40 * 44100;
    ASSERT_TRUE (writeTestAudio (audio, length, 44100.0, 2));

    const auto temp = SystemData::getTempFolder();
    // Without "--folder" the course goes to the temp folder, which is where the loop looks for it.
    const StringArray command { VX_TOOL_PATH, "import", audio.getFullPathName() };

    // How long a whole import takes here: the kills fall anywhere in it.
    const auto started = Time::getMillisecondCounterHiRes();
    ASSERT_EQ (runProcess (command), 0);
    // At least 20 ms, so that the range for the random delay below stays well above zero even if
    // the import is very quick.
    const int wholeMs = jmax (20, (int) (Time::getMillisecondCounterHiRes() - started));
    // The timed import left a whole course here, and the next one would be refused because of it.
    temp.deleteRecursively();

    Random random (20261215);
    int whole = 0, none = 0;

    for (int i = 0; i < 30; ++i)
    {
        SCOPED_TRACE (i);
        ChildProcess process;
        ASSERT_TRUE (process.start (command, 0));
        // The delay goes up to 1.2 times the measured duration, so some kills can come after the
        // import has finished. With 500 ms measured, it is between 0 and 599 ms.
        Thread::sleep (random.nextInt (wholeMs * 12 / 10));
        process.kill();
        // The folder may only be looked at once the process has ended, or it could still change
        // between the listings.
        process.waitForProcessToFinish (10000);

        const auto xmls = temp.findChildFiles (File::findFiles, false, "*.xml");
        const auto files = temp.findChildFiles (File::findFiles, false);

        if (xmls.isEmpty())
        {
            // Without an XML there must be no other file either: a waveform by itself would
            // already be half a course.
            EXPECT_TRUE (files.isEmpty()) << "nothing of a course without its XML";
            ++none;
        }
        else
        {
            ASSERT_EQ (xmls.size(), 1);
            auto course = CourseFiles::readCourseXml (xmls[0]);
            ASSERT_NE (course, nullptr);
            EXPECT_EQ (course->getStringAttribute ("CourseLength").getLargeIntValue(), length);
            WaveformFile::Header header;
            ASSERT_TRUE (WaveformFile::readHeader (xmls[0].withFileExtension ("smg"), header));
            EXPECT_EQ (header.totalSamples, length);
            // The analysis must have reached the end as well. At 64 samples each, 1764000 leaves
            // 32 over, so the finished count is 1763968.
            EXPECT_EQ (header.finishedSamples, length - length % CourseImporter::samplesPerThumbSample);
            ++whole;
        }

        // Makes room for the next round, since files left here would have the import refused
        // before it does any work. What a killed import put beside this folder stays for the final
        // check.
        temp.deleteRecursively();
    }

    // The next import runs and leaves no staging folder behind.
    ASSERT_EQ (runProcess (command), 0);
    // Staging folders stand beside the temp folder, not in it, so emptying the temp folder in the
    // loop didn't remove them; the last import had to.
    const auto library = temp.getParentDirectory();
    EXPECT_EQ (library.findChildFiles (File::findDirectories, false, ".temp.import-*").size(), 0);
    // The tally is only recorded, not checked, because where the kills fall depends on the speed
    // of the machine.
    RecordProperty ("kills", (String (none) + " left no course, " + String (whole) + " a whole one").toStdString());
}
