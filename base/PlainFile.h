#pragma once

#include "base/JuceHeader.h"

// Files from outside (recordings, subtitles, packages, course documents) are
// opened only when they are regular files, a link being followed to one: a
// FIFO would block the opener, a device such as /dev/zero never ends. The
// open itself never blocks, and text is read only up to a size known before
// reading.
class PlainFile
{
public:
    enum class Status
    {
        ok,
        missing,    // no such file, or it can't be opened
        notPlain,   // a FIFO, a device, a socket or a folder
        tooLarge,
        readError
    };

    // ok when the file is a regular file; otherwise errorText says which
    // file and why.
    static Status check (const File& file, String* errorText = nullptr);

    // Reads a regular file of at most maxBytes.
    static Status read (const File& file, int64 maxBytes, MemoryBlock& data, String* errorText = nullptr);

    // The sentence a learner sees when a file is refused: the file's path
    // and what it is.
    static String describe (const File& file, Status status);
};
