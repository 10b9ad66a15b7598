#include "base/DesktopTrash.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    bool fail (String* errorText, const String& why)
    {
        if (errorText != nullptr)
            *errorText = why;

        return false;
    }

    bool makeFolder (const File& folder)
    {
        if (folder.isDirectory())
            return true;

        if (! makeFolder (folder.getParentDirectory()))
            return false;

        return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || (errno == EEXIST && folder.isDirectory());
    }

    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto n = ::write (fd, data, size);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            data += n;
            size -= (size_t) n;
        }

        return true;
    }
}

File DesktopTrash::getHomeTrash()
{
    const auto dataHome = SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    // Only an absolute path counts (as the base directory rules say).
    if (dataHome.startsWithChar ('/'))
        return File (dataHome).getChildFile ("Trash");

    return File::getSpecialLocation (File::userHomeDirectory).getChildFile (".local/share/Trash");
}

String DesktopTrash::escapePath (const String& path)
{
    String result;
    const char* hex = "0123456789ABCDEF";

    for (auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;

        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_' || c == '.' || c == '~' || c == '/')
            result << (char) c;
        else
            result << '%' << hex[c >> 4] << hex[c & 15];
    }

    return result;
}

String DesktopTrash::candidateName (const String& name, int attempt)
{
    if (attempt <= 1)
        return name;

    // Before the extension, so the copy keeps its kind: "a.2.mvx".
    const int dot = name.lastIndexOfChar ('.');

    if (dot <= 0)
        return name + "." + String (attempt);

    return name.substring (0, dot) + "." + String (attempt) + name.substring (dot);
}

bool DesktopTrash::moveToTrash (const File& file, String* errorText)
{
    return moveToTrash (file, getHomeTrash(), Time::getCurrentTime(), errorText);
}

bool DesktopTrash::moveToTrash (const File& file, const File& trash, Time deletionTime, String* errorText)
{
    struct stat source {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &source) != 0)
        return fail (errorText, file.getFullPathName() + ": " + String (strerror (errno)));

    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");

    if (! makeFolder (filesFolder) || ! makeFolder (infoFolder))
        return fail (errorText, "The trash folder " + trash.getFullPathName() + " can't be made: " + String (strerror (errno)));

    struct stat target {};

    if (::stat (filesFolder.getFullPathName().toRawUTF8(), &target) != 0)
        return fail (errorText, filesFolder.getFullPathName() + ": " + String (strerror (errno)));

    // A rename moves nothing across file systems, and a copy could be left
    // half made: such a file stays where it is.
    if (source.st_dev != target.st_dev)
        return fail (errorText, file.getFullPathName() + " is on another file system than the trash ("
                                    + trash.getFullPathName() + "), so it can't be moved there.");

    const auto info = "[Trash Info]\nPath=" + escapePath (file.getFullPathName())
                      + "\nDeletionDate=" + deletionTime.formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const auto name = candidateName (file.getFileName(), attempt);
        const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");
        const auto trashed = filesFolder.getChildFile (name);

        // The info file, made exclusively, reserves the name.
        const int fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return fail (errorText, infoFile.getFullPathName() + ": " + String (strerror (errno)));
        }

        const auto* text = info.toRawUTF8();
        const bool written = writeAll (fd, text, strlen (text));
        const bool closed = ::close (fd) == 0;

        if (! written || ! closed)
        {
            const auto why = String (strerror (errno));
            infoFile.deleteFile();
            return fail (errorText, infoFile.getFullPathName() + ": " + why);
        }

        struct stat existing {};

        if (::lstat (trashed.getFullPathName().toRawUTF8(), &existing) == 0)
        {
            // A file without its info: leave both alone and try the next name.
            infoFile.deleteFile();
            continue;
        }

        if (::rename (file.getFullPathName().toRawUTF8(), trashed.getFullPathName().toRawUTF8()) != 0)
        {
            const auto why = String (strerror (errno));
            infoFile.deleteFile();
            return fail (errorText, file.getFullPathName() + " can't be moved to the trash: " + why);
        }

        return true;
    }

    return fail (errorText, "The trash has no free name for " + file.getFileName());
}
