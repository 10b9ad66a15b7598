#pragma once

#include "base/JuceHeader.h"

// How much audio a file really holds. A reader takes the length its file's
// header declares, and reads past the end of the data as silence: a WAV or
// AIFF cut short still claims its whole data chunk, a FLAC its STREAMINFO
// total, so a 64-byte header can pass for a long recording. This looks at
// the data itself:
// - WAV (RIFF, RF64, BW64) and AIFF/AIFC: the whole frames between the start
//   of the sample data and the end of the file;
// - FLAC: the last sample the decoder can reach (a bisection over seeks, a
//   few dozen frame decodes whatever the length);
// - other formats: their readers already count what they decode.
// The result never exceeds the declared length.
namespace AudioDataLength
{
    int64 measure (const File& file, const AudioFormatReader& reader);
}
