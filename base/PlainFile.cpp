#include "base/PlainFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    struct Descriptor
    {
        // Non-blocking, so that opening a FIFO does not wait for a writer.
        explicit Descriptor (const File& file)
            : fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}

        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        const int fd;
    };

    // Whether an opened descriptor is a regular file (its facts in `info`).
    PlainFile::Status openedStatus (int fd, struct stat& info)
    {
        if (fd < 0)
            return PlainFile::Status::missing;

        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
            return PlainFile::Status::notPlain;

        return PlainFile::Status::ok;
    }

    PlainFile::Status refuse (PlainFile::Status status, const File& file, String* errorText)
    {
        if (errorText != nullptr && status != PlainFile::Status::ok)
            *errorText = PlainFile::describe (file, status);

        return status;
    }
}

String PlainFile::describe (const File& file, Status status)
{
    const auto name = file.getFullPathName().quoted();

    switch (status)
    {
        case Status::ok:        return {};
        case Status::missing:   return name + ": " + TRANS ("the file is missing or cannot be opened.");
        case Status::notPlain:  return name + ": " + TRANS ("this is not a regular file (a device, a pipe or a folder).");
        case Status::tooLarge:  return name + ": " + TRANS ("the file is too large.");
        case Status::readError: return name + ": " + TRANS ("the file could not be read.");
    }

    return {};
}

PlainFile::Status PlainFile::check (const File& file, String* errorText)
{
    const Descriptor d (file);
    struct stat info {};
    return refuse (openedStatus (d.fd, info), file, errorText);
}

PlainFile::Status PlainFile::read (const File& file, int64 maxBytes, MemoryBlock& data, String* errorText)
{
    data.reset();
    const Descriptor d (file);
    struct stat info {};

    if (const auto status = openedStatus (d.fd, info); status != Status::ok)
        return refuse (status, file, errorText);

    if ((int64) info.st_size > maxBytes)
        return refuse (Status::tooLarge, file, errorText);

    data.setSize ((size_t) info.st_size);
    size_t got = 0;

    while (got < data.getSize())
    {
        const auto n = ::read (d.fd, static_cast<char*> (data.getData()) + got, data.getSize() - got);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            break;

        got += (size_t) n;
    }

    if (got != data.getSize())
    {
        data.reset();
        return refuse (Status::readError, file, errorText);
    }

    return Status::ok;
}
