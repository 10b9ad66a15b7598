/*
 * Writes new contents through a buffered stream and puts them in place of the target only once
 * everything has succeeded. The constructor first tries openDirect() for descriptors, pipes and
 * devices, and otherwise opens a temporary sibling next to the resolved target. Bytes go from
 * Stream through writeToFile() and writeSome() to the system. Stream and the writer share the
 * failed flag: once it is set, writes are refused. commit() must be called to keep the result,
 * since the destructor abandons a writer that was not committed.
 */
#include "base/SafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Writes to a pipe whose reader has gone report EPIPE instead of ending
    // the program with SIGPIPE.
    ssize_t writeWithoutSigpipe (int fd, const char* data, size_t size)
    {
        // The signal is blocked for this thread only. A write that ends in EPIPE leaves it
        // pending, and sigtimedwait takes it off without waiting; restoring the old mask before
        // that would deliver it.
        sigset_t pipeSignal, old;
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        ::pthread_sigmask (SIG_BLOCK, &pipeSignal, &old);

        const auto n = ::write (fd, data, size);
        const int error = errno;

        if (n < 0 && error == EPIPE)
        {
            const timespec none {};
            ::sigtimedwait (&pipeSignal, nullptr, &none);
        }

        ::pthread_sigmask (SIG_SETMASK, &old, nullptr);
        errno = error;
        return n;
    }

    // The bytes that still fit while a test limits the disk; -1: no limit.
    std::atomic<int64> diskLimit { -1 };

    ssize_t writeSome (int fd, const char* data, size_t size)
    {
        // Each pass reserves bytes from the shared limit before writing and starts over if another
        // thread changed it meanwhile. With a limit of 10 and 16 bytes to write, 10 are reserved
        // and written; the next call, for the other 6, finds 0 left and gets ENOSPC.
        for (int64 left = diskLimit.load(); left >= 0; left = diskLimit.load())
        {
            if (left == 0)
            {
                errno = ENOSPC;
                return -1;
            }

            const auto allowed = (size_t) jmin ((int64) size, left);

            if (diskLimit.compare_exchange_weak (left, left - (int64) allowed))
                return writeWithoutSigpipe (fd, data, allowed);
        }

        return writeWithoutSigpipe (fd, data, size);
    }

    String describeError (int errorNumber)
    {
        return String (std::strerror (errorNumber));
    }

    // The file a path names once its symbolic links are followed; the path
    // itself when it is no link. A link to nothing gives the path it points
    // at, so that writing creates the link's target.
    String followLinks (const String& path)
    {
        String current = path;

        // The bound ends a ring of links, which would otherwise be followed for ever.
        for (int hops = 0; hops < 40; ++hops)
        {
            struct stat info {};

            if (::lstat (current.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
            {
                if (hops == 0)
                    return path;

                // Resolve the folders on the way as well.
                char resolved[PATH_MAX];

                if (::realpath (current.toRawUTF8(), resolved) != nullptr)
                    return String::fromUTF8 (resolved);

                return current;
            }

            char buffer[PATH_MAX];
            const auto n = ::readlink (current.toRawUTF8(), buffer, sizeof (buffer) - 1);

            if (n <= 0)
                return current;

            const auto link = String::fromUTF8 (buffer, (int) n);
            // A relative link counts from the folder that holds it: /a/link holding ../b/x becomes
            // /b/x.
            current = File (current).getParentDirectory().getChildFile (link).getFullPathName();
        }

        return current;
    }

    // The descriptor a path such as /dev/stdout or /proc/self/fd/3 stands
    // for, or -1.
    int standardDescriptorOf (const String& path)
    {
        if (path == "/dev/stdout") return 1;
        if (path == "/dev/stderr") return 2;

        for (auto prefix : { "/dev/fd/", "/proc/self/fd/" })
        {
            const auto rest = path.fromFirstOccurrenceOf (prefix, false, false);

            if (path.startsWith (prefix) && rest.isNotEmpty() && rest.containsOnly ("0123456789") && rest.length() < 6)
                return rest.getIntValue();
        }

        return -1;
    }

    // Makes a rename last through a power cut, as the new name belongs to the folder, not to the
    // synced file.
    void syncFolder (const File& folder)
    {
        const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (dir >= 0)
        {
            ::fsync (dir);
            ::close (dir);
        }
    }
}

//==============================================================================
// A buffered stream into the sibling; it remembers the first failure.
class SafeFileWriter::Stream : public OutputStream
{
public:
    explicit Stream (SafeFileWriter& w) : writer (w), buffer ((size_t) bufferSize) {}

    void flush() override
    {
        if (used > 0)
        {
            writer.writeToFile (buffer, used);
            position += (int64) used;
            end = jmax (end, position);
            used = 0;
        }
    }

    bool setPosition (int64 newPosition) override
    {
        flush();

        if (writer.failed || newPosition < 0)
            return false;

        if (::lseek (writer.fd, (off_t) newPosition, SEEK_SET) < 0)
            return writer.fail ("seek", errno);

        position = newPosition;
        return true;
    }

    int64 getPosition() override { return position + (int64) used; }

    bool write (const void* data, size_t numBytes) override
    {
        if (writer.failed)
            return false;

        // With 60000 bytes buffered, 10000 more don't fit in 65536: the buffer is emptied and the
        // 10000 are copied in. Blocks of 65536 or more skip the buffer, which is emptied first to
        // keep the order.
        if (used + numBytes > (size_t) bufferSize)
        {
            flush();

            if (numBytes >= (size_t) bufferSize)
            {
                if (! writer.writeToFile (data, numBytes))
                    return false;

                position += (int64) numBytes;
                end = jmax (end, position);
                return true;
            }
        }

        memcpy (buffer + used, data, numBytes);
        used += numBytes;
        return ! writer.failed;
    }

    // The file's size once everything is flushed.
    int64 getEnd() const noexcept { return end; }

private:
    static constexpr int bufferSize = 65536;

    SafeFileWriter& writer;
    HeapBlock<char> buffer;
    size_t used = 0;
    // position leaves out the bytes still in the buffer; end is the furthest position written,
    // which commit() compares with the file's size. Writing 100 bytes, seeking to 20 and writing
    // 10 gives position 30 and end 100 after a flush.
    int64 position = 0, end = 0;
};

//==============================================================================
SafeFileWriter::SafeFileWriter (const File& targetFile) : target (targetFile)
{
    // Made before anything can fail, so getStream() has a stream to return even when opening
    // fails; its writes then return false.
    stream = std::make_unique<Stream> (*this);

    if (openDirect())
        return;

    // A link stays a link: the file it points to is replaced.
    target = File (followLinks (targetFile.getFullPathName()));
    // The sibling goes into the resolved target's own folder because rename can't move a file
    // between file systems.
    const auto folder = target.getParentDirectory();

    if (target.isDirectory())
    {
        fail ("create " + target.getFullPathName().quoted(), EISDIR);
        return;
    }

    if (! folder.createDirectory())
    {
        fail ("create the folder " + folder.getFullPathName().quoted(), errno != 0 ? errno : EACCES);
        return;
    }

    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt)
    {
        const auto suffix = String::toHexString (Random::getSystemRandom().nextInt (0x7fffffff)).paddedLeft ('0', 8);
        temporary = folder.getChildFile ("." + target.getFileName() + ".tmp-" + suffix);
        // O_EXCL refuses an existing name, even a link, so no other file is overwritten; EEXIST
        // leads to another random suffix.
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd < 0 && errno != EEXIST)
            break;
    }

    if (fd < 0)
    {
        const int error = errno;
        temporary = File();
        fail ("create a file in " + folder.getFullPathName().quoted(), error);
    }
}

// Returns true when the path was handled here, even if opening it failed, and false when the
// constructor should go on with a sibling or report a folder.
bool SafeFileWriter::openDirect()
{
    const auto path = target.getFullPathName();

    // /dev/stdout and its kin: the descriptor the program already has, at
    // its own position and with its own flags (a shell's ">>" appends).
    if (const int standard = standardDescriptorOf (path); standard >= 0)
    {
        direct = true;
        // A duplicate, numbered 3 or higher, so that commit() can close fd while the program's own
        // descriptor stays open.
        fd = ::fcntl (standard, F_DUPFD_CLOEXEC, 3);

        if (fd < 0)
            fail ("write to " + path.quoted(), errno);

        return true;
    }

    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0 || S_ISREG (info.st_mode) || S_ISDIR (info.st_mode))
        return false;

    // A FIFO, a device or a socket is written to as it is, never replaced.
    direct = true;

    // A FIFO without a reader refuses a non-blocking open; wait a little
    // for one rather than for ever.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        // At most 200 tries 50 ms apart, about 10 seconds; only ENXIO on a FIFO is worth another
        // try.
        fd = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

        if (fd >= 0 || errno != ENXIO || ! S_ISFIFO (info.st_mode))
            break;

        Thread::sleep (50);
    }

    if (fd < 0 && errno == ENXIO)
    {
        failed = true;
        errorText = "can't write to " + path.quoted() + ": no program reads from it";
        return true;
    }

    if (fd < 0)
    {
        fail ("write to " + path.quoted(), errno);
        return true;
    }

    // Writes wait for a slow reader as they would for a slow disk.
    if (const int flags = ::fcntl (fd, F_GETFL); flags >= 0)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);

    return true;
}

OutputStream& SafeFileWriter::getStream() noexcept
{
    return *stream;
}

SafeFileWriter::~SafeFileWriter()
{
    if (! committed)
        abandon();
}

// Returns false so that callers can return its result directly. Later failures don't replace the
// first error's text.
bool SafeFileWriter::fail (const String& what, int errorNumber)
{
    if (! failed)
        errorText = "can't " + what + ": " + describeError (errorNumber);

    failed = true;
    return false;
}

bool SafeFileWriter::writeToFile (const void* data, size_t size)
{
    if (failed)
        return false;

    auto* bytes = static_cast<const char*> (data);

    // A write that returns 0 is treated as a full disk, or this loop could go round for ever.
    while (size > 0)
    {
        const auto n = writeSome (fd, bytes, size);

        if (n < 0 && errno == EINTR)
            continue;

        // A short write is continued; the next one tells why it was short.
        if (n <= 0)
            return fail ("write " + target.getFileName().quoted(), n < 0 ? errno : ENOSPC);

        bytes += n;
        size -= (size_t) n;
        bytesWritten += n;
    }

    return true;
}

// The order matters. Flushing first lets the size check count all bytes, syncing before the rename
// keeps the target's name from pointing at data not yet on disk, and closing before it lets a late
// write error still stop the swap. A direct target has only the flush and the close. Calling again
// after success just returns true.
bool SafeFileWriter::commit()
{
    if (committed)
        return true;

    if (fd >= 0)
        stream->flush();

    if (direct)
    {
        if (fd >= 0 && ::close (fd) != 0 && ! failed)
            fail ("write to " + target.getFullPathName().quoted(), errno);

        fd = -1;

        if (failed)
            return false;

        committed = true;
        return true;
    }

    if (! failed)
    {
        struct stat info {};

        if (::fstat (fd, &info) != 0)
            fail ("check the size of " + target.getFileName().quoted(), errno);
        else if ((int64) info.st_size != stream->getEnd())
            fail ("write " + target.getFileName().quoted() + " whole", ENOSPC);
        else if (::fsync (fd) != 0)
            fail ("write " + target.getFileName().quoted() + " to disk", errno);
    }

    if (! failed)
    {
        const int result = ::close (fd);
        // Cleared whatever close() returned, so that abandon() doesn't close a number another file
        // may have by then.
        fd = -1;

        if (result != 0)
            fail ("write " + target.getFileName().quoted() + " to disk", errno);
    }

    if (! failed && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        fail ("replace " + target.getFullPathName().quoted(), errno);

    if (failed)
    {
        abandon();
        return false;
    }

    committed = true;
    syncFolder (target.getParentDirectory());
    return true;
}

// May run more than once, as when replace() calls it after a failed commit(): fd is -1 by then,
// and unlinking a name already gone changes nothing. A direct target has no temporary, so only its
// descriptor is closed.
void SafeFileWriter::abandon()
{
    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }

    if (temporary != File())
        ::unlink (temporary.getFullPathName().toRawUTF8());

    if (! failed)
        errorText = "the write of " + target.getFileName().quoted() + " was given up";

    failed = true;
}

//==============================================================================
bool SafeFileWriter::replace (const File& target, const std::function<bool (OutputStream&)>& writeContent,
                              String* errorText)
{
    SafeFileWriter writer (target);
    // Each step runs only if the one before succeeded. When writeContent returns true despite a
    // failed write, commit() still refuses because failed is set; when it returns false with
    // nothing failed, abandon() supplies the error text.
    bool ok = writer.openedOk() && writeContent (writer.getStream()) && writer.commit();

    if (! ok)
    {
        writer.abandon();

        if (errorText != nullptr)
            *errorText = writer.getErrorText();
    }

    return ok;
}

bool SafeFileWriter::replaceWithData (const File& target, const void* data, size_t size, String* errorText)
{
    return replace (target, [&] (OutputStream& out) { return out.write (data, size); }, errorText);
}

bool SafeFileWriter::copyFile (const File& source, const File& target, String* errorText)
{
    FileInputStream in (source);

    if (! in.openedOk() || source.isDirectory())
    {
        if (errorText != nullptr)
            *errorText = "can't read " + source.getFullPathName().quoted();

        return false;
    }

    // Read once: a source that shrinks during the copy yields fewer bytes than size, and the
    // target is then kept.
    const auto size = in.getTotalLength();
    return replace (target, [&] (OutputStream& out) { return out.writeFromInputStream (in, size) == size; }, errorText);
}

bool SafeFileWriter::isTemporaryName (const String& name)
{
    // In .course.xml.tmp-0000beef the mark is at 11, and 24 - (11 + 5) leaves 8 digits. mark > 1
    // asks for at least one character between the leading dot and the mark.
    const int mark = name.lastIndexOf (".tmp-");
    return name.startsWithChar ('.') && mark > 1 && name.length() - (mark + 5) == 8
           && name.substring (mark + 5).containsOnly ("0123456789abcdef");
}

// A name can't tell an old sibling from one still being written, so call this when no writer is at
// work in the folder. Files that can't be deleted aren't counted.
int SafeFileWriter::removeLeftovers (const File& folder)
{
    int removed = 0;

    for (auto& f : folder.findChildFiles (File::findFiles, false, ".*"))
        if (isTemporaryName (f.getFileName()) && ! f.isSymbolicLink() && f.deleteFile())
            ++removed;

    return removed;
}

//==============================================================================
SafeFileWriter::ScopedDiskLimit::ScopedDiskLimit (int64 bytesThatFit) { diskLimit = jmax ((int64) 0, bytesThatFit); }
// Lifts the limit altogether instead of restoring an earlier one, so these objects must not
// overlap.
SafeFileWriter::ScopedDiskLimit::~ScopedDiskLimit() { diskLimit = -1; }
