#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "base/Globals.h"
#include "audio/FFmpegAudioFormat.h"
#include "audio/FFmpegAudioReader.h"
#include "audio/VxAudioFormats.h"

namespace
{
    constexpr double sourceRate = 44100.0;
    constexpr int sourceSeconds = 6;
    constexpr int64 sourceLength = (int64) sourceRate * sourceSeconds;

    File fixtureFolder()
    {
        auto folder = File::getSpecialLocation (File::userHomeDirectory).getChildFile ("codec-fixtures");
        folder.createDirectory();
        return folder;
    }

    // A known stereo signal: speech-like bursts (a pitch with moving
    // harmonics, switched on and off) over a little noise, different per
    // channel, so channel order and positions both show.
    File makeSourceWav()
    {
        auto file = fixtureFolder().getChildFile ("source.wav");

        if (file.existsAsFile())
            return file;

        AudioBuffer<float> signal (2, (int) sourceLength);
        Random random (1234);

        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const double t = i / sourceRate;
            const double burst = std::sin (MathConstants<double>::pi * 2.5 * t) > -0.2 ? 1.0 : 0.1;
            const double pitch = 140.0 + 30.0 * std::sin (MathConstants<double>::twoPi * 0.7 * t);
            double voice = 0;

            for (int h = 1; h <= 8; ++h)
                voice += std::sin (MathConstants<double>::twoPi * pitch * h * t) / h;

            const float noise = random.nextFloat() * 0.04f - 0.02f;
            signal.setSample (0, i, (float) (0.25 * burst * voice) + noise);
            signal.setSample (1, i, (float) (0.3 * burst * std::sin (MathConstants<double>::twoPi * 660.0 * t)) - noise);
        }

        WavAudioFormat wav;
        std::unique_ptr<AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                        sourceRate, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
        return file;
    }

    // Encodes the source with ffmpeg; `extra` are the encoder arguments.
    File encode (const String& name, const StringArray& extra, bool withVideo = false)
    {
        auto file = fixtureFolder().getChildFile (name);

        if (file.existsAsFile())
            return file;

        StringArray command { "ffmpeg", "-v", "error", "-y" };

        if (withVideo)
            command.addArray ({ "-f", "lavfi", "-i", "testsrc=size=96x64:rate=10" });

        command.addArray ({ "-i", makeSourceWav().getFullPathName() });

        if (withVideo)
            command.addArray ({ "-shortest", "-c:v", "mpeg4" });

        command.addArray (extra);
        command.add (file.getFullPathName());

        String output;
        EXPECT_EQ (runProcess (command, &output), 0) << output;
        return file;
    }

    // A full decode of the file's first audio track by the ffmpeg program.
    std::vector<float> ffmpegDecode (const File& file, int channels)
    {
        auto raw = fixtureFolder().getChildFile (file.getFileName() + ".f32");
        String output;
        EXPECT_EQ (runProcess ({ "ffmpeg", "-v", "error", "-y", "-i", file.getFullPathName(), "-map", "0:a:0",
                                 "-ac", String (channels), "-f", "f32le", raw.getFullPathName() }, &output), 0) << output;
        MemoryBlock data;
        raw.loadFileAsData (data);
        std::vector<float> samples (data.getSize() / sizeof (float));
        memcpy (samples.data(), data.getData(), samples.size() * sizeof (float));
        return samples;
    }

    AudioBuffer<float> readAll (AudioFormatReader& reader)
    {
        AudioBuffer<float> all ((int) reader.numChannels, (int) reader.lengthInSamples);
        reader.read (&all, 0, all.getNumSamples(), 0, true, true);
        return all;
    }

    // Reads the whole file again in pieces of random length from random
    // positions, in random order, and counts the samples that differ from
    // the one-call read.
    int64 countPieceMismatches (AudioFormatReader& reader, const AudioBuffer<float>& whole, int pieces, int seed)
    {
        Random random (seed);
        const auto length = (int) reader.lengthInSamples;
        AudioBuffer<float> piece ((int) reader.numChannels, 6000);
        int64 mismatches = 0;

        for (int i = 0; i < pieces; ++i)
        {
            const int start = random.nextInt (jmax (1, length));
            const int count = jmin (1 + random.nextInt (6000), length - start);

            if (count <= 0)
                continue;

            reader.read (&piece, 0, count, start, true, true);

            for (int c = 0; c < (int) reader.numChannels; ++c)
                for (int k = 0; k < count; ++k)
                    if (piece.getSample (c, k) != whole.getSample (c, start + k))
                        ++mismatches;
        }

        return mismatches;
    }

    struct FormatCase
    {
        const char* name;
        StringArray encoder;
        bool withVideo;
        int frameSamples;    // one codec frame, at the reader's rate
        int lengthSlack;     // in frames
        double rate;
        int channels;
        // Against ffmpeg's own full decode: the largest difference of one
        // sample, and the error energy relative to the signal.
        float maxDifference;
        double errorEnergy;
        // Read by the media format itself, not through the format manager
        // (whose own Ogg reader takes Ogg Vorbis files first).
        bool mediaFormatOnly = false;
    };
}

// Every listed format opens through the program's format manager, has the
// source's length within one codec frame, matches a full decode by ffmpeg,
// and gives the same samples read in one call or in pieces.
TEST (FFmpegAudioFormat, ListedFormatsOpenExactlyAndRepeatably)
{
    ScopedServices services;

    // MP3, WMA and Vorbis decode bit-exactly from any pre-roll; Opus converges to
    // about 1e-5 (CELT) or 3e-4 (SILK, speech mode). AAC's noise substitution draws from a random generator
    // whose state depends on everything decoded before, so noisy bands get
    // another noise of the same spectrum after the first chunk (as after any
    // seek in ffmpeg itself): compared by energy there. Raw ADTS AAC
    // declares no encoder delay, so it keeps the encoder's priming frame, as
    // ffmpeg does.
    const FormatCase cases[] = {
        { "speech.mp3",  { "-c:a", "libmp3lame", "-b:a", "128k" }, false, 1152, 1, 44100, 2, 1.0e-6f, 1.0e-12 },
        { "speech.wma",  { "-c:a", "wmav2", "-b:a", "128k" },       false, 2048, 1, 44100, 2, 1.0e-6f, 1.0e-12 },
        { "speech.m4a",  { "-c:a", "aac", "-b:a", "128k" },         false, 1024, 1, 44100, 2, 0.3f,    5.0e-3 },
        { "speech.m4b",  { "-c:a", "aac", "-b:a", "64k" },          false, 1024, 1, 44100, 2, 0.3f,    5.0e-3 },
        { "speech.aac",  { "-c:a", "aac", "-b:a", "96k" },          false, 1024, 2, 44100, 2, 0.3f,    5.0e-3 },
        { "speech.opus", { "-c:a", "libopus", "-b:a", "48k" },      false,  960, 1, 48000, 2, 1.0e-3f, 1.0e-8 },
        { "speech.webm", { "-c:a", "libopus", "-b:a", "64k" },      false,  960, 1, 48000, 2, 1.0e-3f, 1.0e-8 },
        { "opus-in.ogg", { "-c:a", "libopus", "-b:a", "64k" },      false,  960, 1, 48000, 2, 1.0e-3f, 1.0e-8 },
        { "video.mp4",   { "-c:a", "aac", "-b:a", "128k" },         true,  1024, 1, 44100, 2, 0.3f,    5.0e-3 },
        { "video.mov",   { "-c:a", "aac", "-b:a", "128k" },         true,  1024, 1, 44100, 2, 0.3f,    5.0e-3 },
        { "video.mkv",   { "-c:a", "libmp3lame", "-b:a", "128k" },  true,  1152, 1, 44100, 2, 1.0e-6f, 1.0e-12 },
        // Vorbis (its first packet gives no samples; a packet's output
        // overlaps the previous one's), mono at a low rate too.
        { "speech.ogg",  { "-c:a", "libvorbis", "-q:a", "6" },      false, 2048, 1, 44100, 2, 1.0e-6f, 1.0e-12, true },
        { "mono16k.ogg", { "-ac", "1", "-ar", "16000", "-c:a", "libvorbis", "-q:a", "2" }, false, 2048, 1, 16000, 1, 1.0e-6f, 1.0e-12, true },
        // MPEG-2 layer 3 at a low rate (a deep bit reservoir), VBR, and Opus in
        // its speech mode (SILK).
        { "mono22k.mp3", { "-ac", "1", "-ar", "22050", "-c:a", "libmp3lame", "-b:a", "24k" }, false, 576, 1, 22050, 1, 1.0e-6f, 1.0e-12 },
        { "vbr.mp3",     { "-c:a", "libmp3lame", "-q:a", "6" },     false, 1152, 1, 44100, 2, 1.0e-6f, 1.0e-12 },
        { "voip.opus",   { "-ac", "1", "-c:a", "libopus", "-b:a", "12k", "-application", "voip" }, false, 960, 1, 48000, 1, 1.0e-3f, 1.0e-8 },
        // Opus with every packet CELT-only, read in shorter chunks.
        { "celt.opus",   { "-c:a", "libopus", "-b:a", "48k", "-application", "lowdelay" }, false, 960, 1, 48000, 2, 1.0e-3f, 1.0e-8 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = encode (c.name, c.encoder, c.withVideo);

        FFmpegAudioFormat mediaFormat;
        auto open = [&]
        {
            return std::unique_ptr<AudioFormatReader> (c.mediaFormatOnly
                                                           ? mediaFormat.createReaderFor (file.createInputStream().release(), true)
                                                           : formatManager->createReaderFor (file));
        };

        auto reader = open();
        ASSERT_NE (reader, nullptr);
        auto* media = dynamic_cast<FFmpegAudioReader*> (reader.get());
        ASSERT_NE (media, nullptr);
        // The index comes from the packets themselves, without decoding the
        // whole file first.
        EXPECT_FALSE (media->wasFullyDecodedAtOpening());
        EXPECT_EQ (reader->sampleRate, c.rate);
        EXPECT_EQ (reader->numChannels, (unsigned int) c.channels);

        const auto expectedLength = (int64) std::llround (sourceLength * c.rate / sourceRate);
        EXPECT_LE (std::abs (reader->lengthInSamples - expectedLength), (int64) (c.frameSamples * c.lengthSlack))
            << "length " << reader->lengthInSamples << ", source " << expectedLength;

        auto whole = readAll (*reader);

        // Against ffmpeg: same start, same samples over the common length.
        const int channels = c.channels;
        auto reference = ffmpegDecode (file, channels);
        const auto common = (int) jmin ((int64) reference.size() / channels, reader->lengthInSamples);
        EXPECT_GE (common, (int) reader->lengthInSamples - c.frameSamples);
        float worst = 0;

        for (int i = 0; i < common; ++i)
            for (int ch = 0; ch < channels; ++ch)
                worst = jmax (worst, std::abs (whole.getSample (ch, i) - reference[(size_t) (i * channels + ch)]));

        EXPECT_LE (worst, c.maxDifference);

        double errorEnergy = 0, energy = 0;
        float worstInFirstChunk = 0;

        for (int i = 0; i < common; ++i)
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                const double expected = reference[(size_t) (i * channels + ch)];
                const double d = whole.getSample (ch, i) - expected;
                errorEnergy += d * d;
                energy += expected * expected;

                if (i < 20000)
                    worstInFirstChunk = jmax (worstInFirstChunk, (float) std::abs (d));
            }
        }

        EXPECT_LE (errorEnergy / energy, c.errorEnergy);
        // The start is decoded from the true beginning of the stream.
        EXPECT_LE (worstInFirstChunk, 1.0e-6f);

        // The source itself shows through: the channels are not swapped and
        // the signal is where it was (a frame's shift would show here).
        std::unique_ptr<AudioFormatReader> source (formatManager->createReaderFor (makeSourceWav()));
        auto original = readAll (*source);

        if (c.rate == sourceRate && channels == 2)
        {
            double error = 0, energy = 0;

            for (int i = 0; i < (int) jmin ((int64) common, sourceLength); ++i)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    const double d = whole.getSample (ch, i) - original.getSample (ch, i);
                    error += d * d;
                    energy += original.getSample (ch, i) * original.getSample (ch, i);
                }
            }

            // Only encodings without undeclared delay line up with the source.
            if (String (c.name).endsWith (".mp3") || String (c.name).endsWith (".m4a")
                 || String (c.name).endsWith (".m4b") || String (c.name).endsWith (".mp4")
                 || String (c.name).endsWith (".mov"))
            {
                EXPECT_LT (error / energy, 0.05) << "signal to error too low: not aligned with the source";
            }
        }

        EXPECT_EQ (countPieceMismatches (*reader, whole, 300, 7), 0);

        // A second reader on the same file means the same samples.
        auto again = open();
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (again->lengthInSamples, reader->lengthInSamples);
        EXPECT_EQ (countPieceMismatches (*again, whole, 100, 11), 0);
    }
}

// Opus chunks are shorter only where every packet is CELT-only: a SILK or
// hybrid decoder may not have settled after its pre-roll, and each chunk
// start would be another chance of a difference.
TEST (FFmpegAudioFormat, OpusChunksAreShortOnlyWhereEveryPacketIsCelt)
{
    ScopedServices services;

    // (The same files as in the table above.)
    const std::tuple<const char*, StringArray, bool> cases[] = {
        { "celt.opus", { "-c:a", "libopus", "-b:a", "48k", "-application", "lowdelay" }, true },
        { "voip.opus", { "-ac", "1", "-c:a", "libopus", "-b:a", "12k", "-application", "voip" }, false },
    };

    for (auto& [name, encoder, shortChunks] : cases)
    {
        SCOPED_TRACE (name);
        auto file = encode (name, encoder);
        std::unique_ptr<FFmpegAudioReader> reader (FFmpegAudioReader::open (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);

        if (shortChunks)
            EXPECT_LT (reader->getChunkSeconds(), 0.3);
        else
            EXPECT_GT (reader->getChunkSeconds(), 0.45);
    }
}

// Files that aren't audio give no reader; nothing crashes or hangs.
TEST (FFmpegAudioFormat, NonAudioFilesGiveNoReader)
{
    ScopedServices services;
    auto folder = fixtureFolder();

    auto empty = folder.getChildFile ("empty.mp3");
    empty.replaceWithData ("", 0);

    auto text = folder.getChildFile ("notes.mp3");
    text.replaceWithText ("These are my notes for lesson 3.\nNot audio at all.\n");

    auto garbage = folder.getChildFile ("garbage.m4a");
    {
        MemoryBlock bytes (200000);
        Random random (99);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        garbage.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Playlists and concat lists dressed as audio: the reader never opens the
    // files or addresses they name, so they give no reader.
    auto real = encode ("named.mp3", { "-t", "2", "-c:a", "libmp3lame" });
    auto concat = folder.getChildFile ("concat.mp3");
    concat.replaceWithText ("ffconcat version 1.0\nfile '" + real.getFullPathName() + "'\n");
    auto playlist = folder.getChildFile ("playlist.mp3");
    playlist.replaceWithText ("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:2.0,\n" + real.getFullPathName()
                                + "\n#EXT-X-ENDLIST\n");

    auto silentVideo = folder.getChildFile ("silent.mp4");
    String output;
    ASSERT_EQ (runProcess ({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=10",
                             "-t", "2", "-c:v", "mpeg4", silentVideo.getFullPathName() }, &output), 0) << output;

    for (auto& f : { empty, text, garbage, concat, playlist, silentVideo })
    {
        SCOPED_TRACE (f.getFileName().toStdString());
        std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (f));
        EXPECT_EQ (reader, nullptr);
    }
}

// Truncated and bit-flipped files: each gives no reader or a reader whose
// every sample can be read, the same in one call and in pieces.
TEST (FFmpegAudioFormat, FuzzedFilesNeverCrashAndStayRepeatable)
{
    ScopedServices services;

    struct Source { const char* name; StringArray encoder; };
    const Source sources[] = {
        { "fuzz.mp3",  { "-t", "3", "-c:a", "libmp3lame", "-b:a", "64k" } },
        { "fuzz.m4a",  { "-t", "3", "-c:a", "aac", "-b:a", "64k" } },
        { "fuzz.webm", { "-t", "3", "-c:a", "libopus", "-b:a", "32k" } },
        { "fuzz.wma",  { "-t", "3", "-c:a", "wmav2", "-b:a", "64k" } },
    };

    Random random (2024);
    int opened = 0, refused = 0;

    for (auto& s : sources)
    {
        auto file = encode (s.name, s.encoder);
        MemoryBlock original;
        ASSERT_TRUE (file.loadFileAsData (original));

        for (int variant = 0; variant < 24; ++variant)
        {
            MemoryBlock bytes (original);

            if (variant < 8)
            {
                bytes.setSize ((size_t) (original.getSize() * (size_t) variant / 8 + (size_t) random.nextInt (64)));
            }
            else
            {
                auto* data = static_cast<uint8*> (bytes.getData());
                const int flips = variant < 16 ? 1 + random.nextInt (4) : 10 + random.nextInt (200);

                for (int i = 0; i < flips; ++i)
                    data[random.nextInt ((int) bytes.getSize())] ^= (uint8) (1 << random.nextInt (8));
            }

            auto fuzzed = fixtureFolder().getChildFile (String (variant) + "-" + s.name);
            fuzzed.replaceWithData (bytes.getData(), bytes.getSize());
            SCOPED_TRACE (fuzzed.getFileName().toStdString());

            std::unique_ptr<AudioFormatReader> reader (formatManager->createReaderFor (fuzzed));

            if (reader == nullptr)
            {
                ++refused;
                continue;
            }

            ++opened;
            EXPECT_GT (reader->lengthInSamples, 0);
            EXPECT_LT (reader->lengthInSamples, (int64) (reader->sampleRate * 60));

            auto whole = readAll (*reader);
            EXPECT_EQ (countPieceMismatches (*reader, whole, 40, variant), 0);

            // Reads past the end give silence, not garbage.
            AudioBuffer<float> tail ((int) reader->numChannels, 1000);
            reader->read (&tail, 0, 1000, reader->lengthInSamples - 10, true, true);
            EXPECT_EQ (tail.getMagnitude (10, 990), 0.0f);
        }
    }

    // Most damaged files still play (a shorter or partly silent recording).
    EXPECT_GT (opened, refused);
}

// The program's format set: WAV the default, the basic readers first,
// MP3 and the new extensions through the media format.
TEST (VxAudioFormats, RegistrationAndFilters)
{
    ScopedServices services;

    ASSERT_GE (formatManager->getNumKnownFormats(), 5);
    EXPECT_NE (dynamic_cast<WavAudioFormat*> (formatManager->getDefaultFormat()), nullptr);
    EXPECT_NE (dynamic_cast<WavAudioFormat*> (formatManager->getKnownFormat (0)), nullptr);
    EXPECT_NE (dynamic_cast<OggVorbisAudioFormat*> (formatManager->findFormatForFileExtension ("ogg")), nullptr);
    EXPECT_NE (dynamic_cast<FlacAudioFormat*> (formatManager->findFormatForFileExtension ("flac")), nullptr);

    for (auto* extension : { "mp3", "wma", "m4a", "m4b", "aac", "mp4", "mov", "mkv", "webm", "opus" })
        EXPECT_NE (dynamic_cast<FFmpegAudioFormat*> (formatManager->findFormatForFileExtension (extension)), nullptr)
            << extension;

    for (int i = 0; i < formatManager->getNumKnownFormats(); ++i)
        EXPECT_EQ (dynamic_cast<MP3AudioFormat*> (formatManager->getKnownFormat (i)), nullptr);

    const auto chooser = getCourseFileWildcard();
    EXPECT_TRUE (chooser.startsWith ("*.vxc; *.mp3; *.wav; *.aiff; *.aif; *.wma; *.ogg; *.fla; *.cda; *.flac"));

    for (auto* extension : { "*.m4a", "*.m4b", "*.aac", "*.mp4", "*.mov", "*.mkv", "*.webm", "*.opus" })
        EXPECT_TRUE (StringArray::fromTokens (chooser, "; ", {}).contains (extension)) << extension;

    auto folder = fixtureFolder();
    const struct { const char* name; bool listed; } files[] = {
        { "lesson.mp3", true }, { "LESSON.M4B", true }, { "talk.webm", true }, { "old.wma", true },
        { "song.flac", true }, { "course.vxc", true }, { "Course.VXC", true }, { "track01.cda", false },
        { "notes.txt", false }, { "README", false }, { "picture.png", false },
        // Whole extensions only: a part of one, or a bare dot, is no format.
        { "part.og", false }, { "part.ogg", true }, { "clip.mp", false }, { "take.", false }, { "song.flac.bak", false },
    };

    for (auto& f : files)
        EXPECT_EQ (isBrowsableFile (folder.getChildFile (f.name), *formatManager), f.listed) << f.name;

    EXPECT_TRUE (isBrowsableFile (folder, *formatManager));
}

// A reader for one pass (the import's, a split's) has the player's length
// and its samples within the codec's precision, read in the import's
// blocks, and gives the same samples again on the same reads. Ogg Vorbis,
// read by FFmpeg's decoder for a long pass, has libvorbis's length and
// samples, also for Ogg files the program writes itself.
TEST (VxAudioFormats, OnePassReadersMatchThePlayersReaders)
{
    ScopedServices services;

    auto ownOgg = fixtureFolder().getChildFile ("own.ogg");

    if (! ownOgg.existsAsFile())
    {
        std::unique_ptr<AudioFormatReader> source (formatManager->createReaderFor (makeSourceWav()));
        ASSERT_NE (source, nullptr);
        OggVorbisAudioFormat ogg;
        std::unique_ptr<AudioFormatWriter> writer (ogg.createWriterFor (ownOgg.createOutputStream().release(),
                                                                        sourceRate, 2, 16, {}, 5));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioReader (*source, 0, source->lengthInSamples));
    }

    // Exact codecs give the very samples; Opus converges to about 1e-5; AAC's
    // noise substitution draws other noise (compared by energy).
    const struct { File file; bool media; float maxDifference; double errorEnergy; } cases[] = {
        { encode ("speech.ogg", { "-c:a", "libvorbis", "-q:a", "6" }), true, 1.0e-5f, 1.0e-9 },
        { ownOgg,                                                      true, 1.0e-5f, 1.0e-9 },
        { encode ("speech.mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }), true, 0.0f, 0.0 },
        { encode ("speech.m4a", { "-c:a", "aac", "-b:a", "128k" }),     true, 0.3f,    5.0e-3 },
        { encode ("speech.opus", { "-c:a", "libopus", "-b:a", "48k" }), true, 1.0e-3f, 1.0e-8 },
        { makeSourceWav(),                                              false, 0.0f,   0.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        std::unique_ptr<AudioFormatReader> player (formatManager->createReaderFor (c.file));
        ASSERT_NE (player, nullptr);
        const auto expected = readAll (*player);

        auto readInBlocks = [] (AudioFormatReader& reader)
        {
            AudioBuffer<float> all ((int) reader.numChannels, (int) reader.lengthInSamples);

            for (int start = 0; start < all.getNumSamples(); start += 4096)
            {
                const int n = jmin (4096, all.getNumSamples() - start);
                reader.read (&all, start, n, start, true, true);
            }

            return all;
        };

        std::unique_ptr<AudioFormatReader> once (createOnePassReader (*formatManager, c.file));
        ASSERT_NE (once, nullptr);
        EXPECT_EQ (dynamic_cast<FFmpegAudioReader*> (once.get()) != nullptr, c.media);
        ASSERT_EQ (once->lengthInSamples, player->lengthInSamples);
        ASSERT_EQ (once->numChannels, player->numChannels);
        EXPECT_EQ (once->sampleRate, player->sampleRate);

        const auto got = readInBlocks (*once);
        float worst = 0;
        double error = 0, energy = 0;

        for (int ch = 0; ch < got.getNumChannels(); ++ch)
        {
            for (int i = 0; i < got.getNumSamples(); ++i)
            {
                const double d = got.getSample (ch, i) - expected.getSample (ch, i);
                worst = jmax (worst, (float) std::abs (d));
                error += d * d;
                energy += (double) expected.getSample (ch, i) * expected.getSample (ch, i);
            }
        }

        EXPECT_LE (worst, c.maxDifference);
        EXPECT_LE (error / energy, c.errorEnergy);

        std::unique_ptr<AudioFormatReader> again (createOnePassReader (*formatManager, c.file));
        const auto second = readInBlocks (*again);

        for (int ch = 0; ch < got.getNumChannels(); ++ch)
            EXPECT_EQ (memcmp (got.getReadPointer (ch), second.getReadPointer (ch), sizeof (float) * (size_t) got.getNumSamples()), 0);
    }

    // A short pass (a sentence of an Ogg course) keeps the Ogg reader, which
    // opens at once.
    std::unique_ptr<AudioFormatReader> shortPass (createOnePassReader (*formatManager, ownOgg, sourceLength / 10));
    ASSERT_NE (shortPass, nullptr);
    EXPECT_EQ (shortPass->getFormatName(), "Ogg-Vorbis file");
}

// vxtool info names the container and codec and gives the exact length.
TEST (VxToolInfo, DescribesMediaFiles)
{
    auto file = encode ("info.m4a", { "-t", "2", "-c:a", "aac", "-b:a", "96k" });

    String output;
    ASSERT_EQ (runProcess ({ VX_TOOL_PATH, "info", file.getFullPathName() }, &output), 0) << output;
    EXPECT_TRUE (output.contains ("container: mov,mp4,m4a")) << output;
    EXPECT_TRUE (output.contains ("codec: aac")) << output;
    EXPECT_TRUE (output.contains ("sample rate: 44100")) << output;
    EXPECT_TRUE (output.contains ("channels: 2")) << output;
    EXPECT_TRUE (output.contains ("length: 88200 samples (0:02.00")) << output;

    auto text = fixtureFolder().getChildFile ("words.mp3");
    text.replaceWithText ("hello");
    EXPECT_EQ (runProcess ({ VX_TOOL_PATH, "info", text.getFullPathName() }, &output), 1);
}
