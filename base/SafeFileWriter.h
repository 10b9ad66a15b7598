#pragma once

#include "base/JuceHeader.h"

#include <functional>

// Replaces a file safely: everything is written to a hidden sibling
// (".name.tmp-XXXXXX"), every write and the final flush are checked, the
// sibling's size is compared with the bytes written, it is synced to disk,
// renamed over the target in one step and the folder is synced. On any
// failure the sibling is deleted and the target keeps its old contents.
//
// Every file the program replaces goes through this class: course XML,
// waveform caches, packages, rendered audio, mobile files, settings.
//
// Only a regular file (or no file) is replaced. A symbolic link is followed
// and the file it points to is replaced (the link stays). A FIFO, a device
// (/dev/null) or /dev/stdout is written straight through, as a shell's ">"
// would: nothing is renamed, and a failed write there can't be undone.
//
//     SafeFileWriter writer (file);
//     course.writeTo (writer.getStream());
//     if (! writer.commit()) ... writer.getErrorText() ...
class SafeFileWriter
{
public:
    explicit SafeFileWriter (const File& target);
    // Deletes the hidden sibling unless it was committed.
    ~SafeFileWriter();

    // False when the hidden sibling could not be created (see getErrorText).
    bool openedOk() const noexcept { return fd >= 0; }

    // The stream into the hidden sibling. Writes after a failure return
    // false and change nothing.
    OutputStream& getStream() noexcept;

    // Whether every write so far succeeded.
    bool hasFailed() const noexcept { return failed; }

    // Finishes the file and puts it in place of the target. False (the
    // target untouched, the sibling deleted) when anything failed.
    // getTargetFile() is then the file that was replaced: a link's target.
    bool commit();

    // Gives up: deletes the sibling, the target stays as it was.
    void abandon();

    const File& getTargetFile() const noexcept { return target; }
    const File& getTemporaryFile() const noexcept { return temporary; }
    // What went wrong, in the words of the system ("No space left on device").
    const String& getErrorText() const noexcept { return errorText; }

    //==============================================================================
    // Writes the file in one go: `writeContent` writes into the stream and
    // returns false to give up. True when the target was replaced.
    static bool replace (const File& target, const std::function<bool (OutputStream&)>& writeContent,
                         String* errorText = nullptr);
    static bool replaceWithData (const File& target, const void* data, size_t size, String* errorText = nullptr);
    // Copies a plain file over the target, checked as any other write.
    static bool copyFile (const File& source, const File& target, String* errorText = nullptr);

    // Whether a file name is one of this writer's hidden siblings.
    static bool isTemporaryName (const String& fileName);
    // Deletes the siblings left in a folder by an interrupted write (not
    // recursive). Returns how many were deleted.
    static int removeLeftovers (const File& folder);

    //==============================================================================
    // For tests: while an object of this class lives, the writers of this
    // process store at most `bytesThatFit` more bytes in all; a write past
    // that stores what still fits and reports it as a short write, then
    // fails as a full disk does.
    class ScopedDiskLimit
    {
    public:
        explicit ScopedDiskLimit (int64 bytesThatFit);
        ~ScopedDiskLimit();
    };

private:
    class Stream;

    bool openDirect();
    bool writeToFile (const void* data, size_t size);
    bool fail (const String& what, int errorNumber);

    File target, temporary;
    int fd = -1;
    bool failed = false, committed = false, direct = false;
    int64 bytesWritten = 0;
    String errorText;
    std::unique_ptr<Stream> stream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeFileWriter)
};
