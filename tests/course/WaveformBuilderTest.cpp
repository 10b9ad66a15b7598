#include <gtest/gtest.h>
#include "support/TestSupport.h"
#include "course/WaveformBuilder.h"
#include "course/CourseTestSupport.h"
#include "base/Globals.h"

namespace
{
    File workFolder() { return File::getSpecialLocation (File::userHomeDirectory).getChildFile ("work"); }
}

// Samples handed over in blocks of any size, as a renderer makes them, give
// the waveform the thumbnail itself makes of the same audio (whole thumbnail
// samples; a short last part left out), in one or two channels; audio that
// never arrived whole writes no file.
TEST (WaveformBuilder, BlocksOfAnySizeGiveTheThumbnailsWaveform)
{
    ScopedServices services;
    workFolder().createDirectory();

    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        const int64 length = 64 * 70000 + 37; // more than one page of levels, and a short end
        AudioBuffer<float> audio (channels, (int) length);
        Random random (7);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * (float) ((i / 5000) % 9) / 7.0f);

        WaveformBuilder builder (channels, 44100.0, length);
        const int sizes[] = { 2048, 1, 63, 64, 1000, 4097 };

        for (int64 position = 0, k = 0; position < length; ++k)
        {
            const int n = (int) jmin ((int64) sizes[k % 6], length - position);
            AudioBuffer<float> block (2, 4097); // a stereo block for a mono file: its first channel counts
            block.clear();

            for (int c = 0; c < channels; ++c)
                block.copyFrom (c, 0, audio, c, (int) position, n);

            builder.add (block, n);
            position += n;
        }

        const auto file = workFolder().getChildFile ("built.smg");
        ASSERT_TRUE (builder.writeTo (file));

        AudioThumbnailCache cache (1);
        AudioThumbnail thumbnail (64, *formatManager, cache);
        thumbnail.reset (channels, 44100.0, length);
        thumbnail.addBlock (0, audio, 0, (int) (length - length % 64));
        MemoryOutputStream expected;
        thumbnail.saveTo (expected);

        const auto written = inflateWaveformFile (file);
        ASSERT_EQ (written.getSize(), expected.getDataSize());
        EXPECT_EQ (memcmp (written.getData(), expected.getData(), expected.getDataSize()), 0);
    }

    WaveformBuilder cutShort (1, 44100.0, 64 * 100);
    AudioBuffer<float> block (1, 64 * 50);
    block.clear();
    cutShort.add (block, block.getNumSamples());
    const auto file = workFolder().getChildFile ("short.smg");
    EXPECT_FALSE (cutShort.writeTo (file));
    EXPECT_FALSE (file.existsAsFile());
}
