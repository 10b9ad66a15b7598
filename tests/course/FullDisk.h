#pragma once

#include "app/JuceHeader.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A real full disk for a test: a small tmpfs mounted on a folder (only when
// the suite runs as root, as it does in CI), which fill() then fills up to
// the last few bytes. Tests skip with a note when it can't be mounted.
class ScopedFullDisk
{
public:
    ScopedFullDisk (const File& mountPoint, int64 sizeBytes) : folder (mountPoint)
    {
        if (::geteuid() != 0 || ! folder.createDirectory())
            return;

        const auto options = "size=" + String (sizeBytes);
        mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0;
    }

    ~ScopedFullDisk()
    {
        if (mounted)
        {
            folder.deleteRecursively();
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
        }
    }

    bool isMounted() const noexcept { return mounted; }

    int64 getFreeBytes() const
    {
        struct statvfs info {};
        return ::statvfs (folder.getFullPathName().toRawUTF8(), &info) == 0 ? (int64) info.f_bavail * (int64) info.f_frsize : 0;
    }

    // Leaves about `bytesLeft` free (in whole pages) by a filler file.
    void fill (int64 bytesLeft)
    {
        const auto filler = folder.getChildFile ("filler.bin");
        const auto toWrite = getFreeBytes() - bytesLeft;

        if (toWrite > 0)
        {
            MemoryBlock zeros ((size_t) toWrite, true);
            filler.appendData (zeros.getData(), zeros.getSize());
        }
    }

    static const char* skipNote() { return "a full disk needs a tmpfs mount, which needs root (CI runs as root)"; }

private:
    File folder;
    bool mounted = false;
};
