#include "audio/FFmpegAudioFormat.h"

extern "C"
{
   #include <libavutil/log.h>
}

#ifdef __GLIBC__
 #include <malloc.h>
#endif

FFmpegAudioFormat::FFmpegAudioFormat() : AudioFormat (FFmpegAudioReader::formatName, getExtensions())
{
    av_log_set_level (AV_LOG_QUIET);

   #ifdef __GLIBC__
    // The decoders free many small blocks and then ask for a large one after
    // each restart (Opus's resampler, frame pools of varying size); glibc
    // first merges every small free block it keeps aside for quick reuse,
    // which made a random read now and then take ten times as long. Without
    // that store of small blocks, nothing piles up to be merged.
    static const bool noFastBins = mallopt (M_MXFAST, 0) != 0;
    ignoreUnused (noFastBins);
   #endif
}

FFmpegAudioFormat::~FFmpegAudioFormat() = default;

StringArray FFmpegAudioFormat::getExtensions()
{
    // After the basic formats: "ogg", "wav" and "flac" reach this format only
    // when their own reader refuses the file (Opus in Ogg, MP3 in WAV...).
    return { ".mp3", ".mp2", ".wma", ".asf", ".m4a", ".m4b", ".aac", ".mp4", ".m4v", ".mov", ".3gp",
             ".mkv", ".mka", ".webm", ".opus", ".ogg", ".oga", ".wmv", ".avi", ".flv", ".mpg", ".mpeg",
             ".ac3", ".amr", ".wav", ".flac" };
}

AudioFormatReader* FFmpegAudioFormat::createReaderFor (InputStream* in, bool deleteStreamIfOpeningFails)
{
    return FFmpegAudioReader::open (in, deleteStreamIfOpeningFails);
}
