#pragma once

#include "base/JuceHeader.h"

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

// A folder that can't be written for a test: as root (whom permissions
// don't stop) the folder is bind-mounted read-only onto itself; otherwise
// its permissions are taken away. isLocked() says whether it worked (a
// probe file could not be created).
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder (const File& f) : folder (f)
    {
        const auto path = folder.getFullPathName().toRawUTF8();

        if (::geteuid() == 0)
        {
            bound = ::mount (path, path, nullptr, MS_BIND, nullptr) == 0;

            if (bound)
                ::mount (nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
        }
        else
            folder.setReadOnly (true, false);

        const auto probe = folder.getChildFile (".probe");
        locked = ! probe.create();
        probe.deleteFile();
    }

    ~ScopedReadOnlyFolder()
    {
        if (bound)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
        else if (::geteuid() != 0)
            folder.setReadOnly (false, false);
    }

    bool isLocked() const noexcept { return locked; }

    static const char* skipNote() { return "a read-only folder needs a bind mount as root, or a user whom permissions stop"; }

private:
    File folder;
    bool bound = false, locked = false;
};
