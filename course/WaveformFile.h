#pragma once

#include "app/JuceHeader.h"

// The waveform cache of a course (course name + ".smg"): the stream written
// by AudioThumbnail::saveTo, zlib-compressed at level 9. Uncompressed, in
// little-endian order: "jatm", source samples per thumbnail sample (int32),
// total source samples (int64), finished source samples (int64), thumbnail
// samples n (int32), channels ch (int32), sample rate (int32), two reserved
// int64 zeros, then n x ch pairs of signed bytes (minimum, maximum).
struct WaveformFile
{
    struct Header
    {
        int samplesPerThumbSample = 0;
        int64 totalSamples = 0;
        int64 finishedSamples = 0;
        int numThumbSamples = 0;
        int numChannels = 0;
        int sampleRate = 0;
    };

    // Writes the thumbnail's data; the file is replaced only when complete.
    static bool write (const AudioThumbnail& thumbnail, const File& file);

    // Loads the file into the thumbnail (which takes the file's resolution).
    // False, with the thumbnail cleared, when the file is missing, damaged,
    // or its header describes more data than any recording can have.
    static bool read (AudioThumbnail& thumbnail, const File& file);

    // The file's header, when it decompresses to a plausible one.
    static bool readHeader (const File& file, Header& header);
};
