#pragma once

#include "base/JuceHeader.h"

#include <functional>

struct AVFormatContext;

// Opens FFmpeg's demuxer over a JUCE stream (from `base` on) and hands it to
// `use` while it is open. The file never makes the demuxer open anything
// else (playlists, references, external tracks): every nested open is
// refused. The hint's extension helps the demuxer guess the container.
// False when the demuxer could not open the stream, else what `use` returns.
bool useFFmpegDemuxer (InputStream& source, int64 base, const String& fileNameHint,
                       const std::function<bool (AVFormatContext&)>& use);
