#pragma once

#include "base/JuceHeader.h"

#include <optional>
#include <vector>

// One cue of a subtitle file: when it shows (seconds, as written; may be
// negative or out of order) and its lines, markup removed.
struct SubtitleCue
{
    double start = 0.0, end = 0.0;
    StringArray lines;
};

// Reads SubRip (".srt"), WebVTT (".vtt") and ASS/SSA (".ass", ".ssa")
// subtitles into cues. The bytes may be UTF-8 (with or without BOM), UTF-16
// with BOM, or GB18030/GBK when they are not valid UTF-8.
class SubtitleReader
{
public:
    enum class Format { srt, vtt, ass };

    struct Result
    {
        std::vector<SubtitleCue> cues;
        int brokenCues = 0; // cues left out because their times could not be read
        String error;       // why nothing could be read (empty when cues were read)
    };

    // The extensions looked for beside a recording, in this order.
    static const StringArray& fileExtensions();
    static std::optional<Format> formatOf (const File& file);
    // The subtitle file that lies beside a recording (same name), or File().
    static File findBeside (const File& recording);

    // Files larger than this are not subtitles.
    static constexpr int64 maxFileSize = 16 * 1024 * 1024;

    static Result readFile (const File& file);
    static Result parse (const String& text, Format format);

    // The text of a byte block in whichever of the encodings above it is.
    static String decode (const MemoryBlock& bytes);

    // The lines of a cue's text: HTML-like tags (<i>, <font ...>, <c.x>,
    // <v Name>, timestamps), ASS override blocks ({\an8}) removed, entities
    // decoded, "\N" and line breaks splitting lines, blank lines dropped.
    static StringArray cleanLines (const String& text);
    // The same for the text field of an ASS dialogue line.
    static StringArray cleanAssLines (const String& text);

    // Whether a line is written mostly in Chinese, Japanese or Korean
    // characters (each counts as three Latin letters).
    static bool isMostlyCjk (const String& line);

    // A time such as "01:02:03,456", "02:03.456" or "1:02:03.45" in seconds.
    static std::optional<double> parseTime (const String& text);
};
