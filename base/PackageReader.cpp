#include "base/PackageReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    uint16 le16 (const uint8* p) noexcept { return (uint16) (p[0] | (p[1] << 8)); }
    uint32 le32 (const uint8* p) noexcept { return (uint32) p[0] | ((uint32) p[1] << 8) | ((uint32) p[2] << 16) | ((uint32) p[3] << 24); }

    constexpr uint32 endSignature = 0x06054b50;
    constexpr uint32 directorySignature = 0x02014b50;
    constexpr uint32 localSignature = 0x04034b50;
    constexpr int endRecordSize = 22, directoryRecordSize = 46, localRecordSize = 30;

    struct CrcTable
    {
        uint32 values[256];

        CrcTable() noexcept
        {
            for (uint32 i = 0; i < 256; ++i)
            {
                uint32 c = i;

                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;

                values[i] = c;
            }
        }
    };
}

//==============================================================================
// The packed bytes of one entry, read with pread.
class PackageReader::RegionStream : public InputStream
{
public:
    RegionStream (const PackageReader& r, int64 start, int64 length) : reader (r), begin (start), size (length) {}

    int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    int64 getPosition() override { return position; }

    bool setPosition (int64 newPosition) override
    {
        position = jlimit ((int64) 0, size, newPosition);
        return true;
    }

    int read (void* buffer, int numBytes) override
    {
        const auto n = (int) jmin ((int64) numBytes, size - position);

        if (n <= 0)
            return 0;

        if (! reader.readAt (begin + position, buffer, (size_t) n))
            return -1;

        position += n;
        return n;
    }

private:
    const PackageReader& reader;
    const int64 begin, size;
    int64 position = 0;
};

//==============================================================================
PackageReader::PackageReader (const File& package)
{
    fd = ::open (package.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
    {
        refuse (errno == ENOENT ? "the package does not exist" : "can't open the package: " + String (strerror (errno)));
        return;
    }

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        refuse ("not a plain file");
        return;
    }

    fileSize = (int64) info.st_size;
    readDirectory();
}

PackageReader::~PackageReader()
{
    if (fd >= 0)
        ::close (fd);
}

bool PackageReader::refuse (const String& why)
{
    if (errorText.isEmpty())
        errorText = why;

    entries.clear();
    return false;
}

bool PackageReader::readAt (int64 offset, void* buffer, size_t size) const
{
    auto* p = static_cast<char*> (buffer);

    while (size > 0)
    {
        const auto n = ::pread (fd, p, size, (off_t) offset);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            return false;

        p += n;
        size -= (size_t) n;
        offset += n;
    }

    return true;
}

bool PackageReader::readDirectory()
{
    if (fileSize < endRecordSize)
        return refuse ("not a readable package");

    // The end record is the last thing in the file: its comment reaches the end.
    const int64 tailSize = jmin (fileSize, (int64) endRecordSize + 65535);
    HeapBlock<uint8> tail ((size_t) tailSize);

    if (! readAt (fileSize - tailSize, tail, (size_t) tailSize))
        return refuse ("not a readable package");

    int64 endPos = -1;

    for (int64 i = tailSize - endRecordSize; i >= 0; --i)
    {
        if (le32 (tail + i) == endSignature && i + endRecordSize + le16 (tail + i + 20) == tailSize)
        {
            endPos = fileSize - tailSize + i;
            break;
        }
    }

    if (endPos < 0)
        return refuse ("not a readable package");

    const uint8* end = tail + (endPos - (fileSize - tailSize));
    const int numEntries = le16 (end + 10);
    const int64 directorySize = le32 (end + 12), directoryOffset = le32 (end + 16);

    if (le16 (end + 4) != 0 || le16 (end + 6) != 0 || le16 (end + 8) != numEntries)
        return refuse ("a package in parts");

    if (numEntries == 0)
        return refuse ("an empty package");

    if (numEntries > maxDirectoryEntries)
        return refuse ("too many entries");

    if (directoryOffset + directorySize != endPos || directorySize < (int64) numEntries * directoryRecordSize)
        return refuse ("a directory that does not fit the package");

    HeapBlock<uint8> directory ((size_t) directorySize);

    if (! readAt (directoryOffset, directory, (size_t) directorySize))
        return refuse ("unreadable directory");

    int64 pos = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        if (pos + directoryRecordSize > directorySize || le32 (directory + pos) != directorySignature)
            return refuse ("a damaged directory");

        const uint8* r = directory + pos;
        const uint16 flags = le16 (r + 8), method = le16 (r + 10);
        const int nameLength = le16 (r + 28), extraLength = le16 (r + 30), commentLength = le16 (r + 32);
        const int64 recordSize = directoryRecordSize + nameLength + extraLength + commentLength;

        if (pos + recordSize > directorySize)
            return refuse ("a damaged directory");

        const auto* nameBytes = reinterpret_cast<const char*> (r + directoryRecordSize);

        if (nameLength == 0 || memchr (nameBytes, 0, (size_t) nameLength) != nullptr
            || ! CharPointer_UTF8::isValidString (nameBytes, nameLength))
            return refuse ("an entry whose name is not UTF-8 text");

        Entry e;
        e.name = String::fromUTF8 (nameBytes, nameLength);
        e.crc = le32 (r + 16);
        e.packedSize = le32 (r + 20);
        e.size = le32 (r + 24);
        e.headerOffset = le32 (r + 42);
        e.isLink = ((le32 (r + 38) >> 28) & 0xf) == 0xa;
        e.deflated = method == 8;

        const auto quoted = e.name.quoted();

        if ((flags & 0x0041) != 0)
            return refuse ("an encrypted entry: " + quoted);

        if (method != 0 && method != 8)
            return refuse ("an entry packed in an unknown way: " + quoted);

        if (e.packedSize == 0xffffffff || e.size == 0xffffffff || e.headerOffset == 0xffffffff)
            return refuse ("a ZIP64 entry: " + quoted);

        if (! e.deflated && e.packedSize != e.size)
            return refuse ("an entry whose sizes do not agree: " + quoted);

        if (e.size > maxExpansion * jmax ((int64) 1, e.packedSize))
            return refuse ("an entry that expands more than " + String (maxExpansion) + " times: " + quoted);

        // The local header must agree with the directory.
        uint8 local[localRecordSize];

        if (e.headerOffset + localRecordSize > directoryOffset
            || ! readAt (e.headerOffset, local, localRecordSize)
            || le32 (local) != localSignature)
            return refuse ("an entry without its header: " + quoted);

        const int localNameLength = le16 (local + 26), localExtraLength = le16 (local + 28);
        e.dataOffset = e.headerOffset + localRecordSize + localNameLength + localExtraLength;

        if (le16 (local + 8) != method || localNameLength != nameLength)
            return refuse ("an entry whose header does not agree with the directory: " + quoted);

        if ((le16 (local + 6) & 0x0008) == 0
            && (le32 (local + 14) != e.crc || le32 (local + 18) != (uint32) e.packedSize || le32 (local + 22) != (uint32) e.size))
            return refuse ("an entry whose sizes do not agree: " + quoted);

        if (e.dataOffset + e.packedSize > directoryOffset)
            return refuse ("an entry that runs past its end: " + quoted);

        HeapBlock<char> localName ((size_t) nameLength);

        if (! readAt (e.headerOffset + localRecordSize, localName, (size_t) nameLength)
            || memcmp (localName, nameBytes, (size_t) nameLength) != 0)
            return refuse ("an entry whose header does not agree with the directory: " + quoted);

        entries.push_back (std::move (e));
        pos += recordSize;
    }

    // The end record's count must account for every record of the
    // directory: one that counts fewer would hide entries from this reader
    // that another one unpacks.
    if (pos != directorySize)
        return refuse ("a directory with more records than its end record counts");

    // No two entries share bytes.
    std::vector<const Entry*> byOffset;

    for (auto& e : entries)
        byOffset.push_back (&e);

    std::sort (byOffset.begin(), byOffset.end(), [] (auto* a, auto* b) { return a->headerOffset < b->headerOffset; });

    for (size_t i = 1; i < byOffset.size(); ++i)
        if (byOffset[i]->headerOffset < byOffset[i - 1]->dataOffset + byOffset[i - 1]->packedSize)
            return refuse ("entries that overlap");

    return true;
}

int PackageReader::indexOf (const String& name) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return (int) i;

    return -1;
}

int64 PackageReader::getTotalSize() const
{
    int64 total = 0;

    for (auto& e : entries)
        total += e.size;

    return total;
}

bool PackageReader::copyEntry (int index, OutputStream& out, String* error) const
{
    auto fail = [&] (const String& why)
    {
        if (error != nullptr)
            *error = why;

        return false;
    };

    if (! isPositiveAndBelow (index, (int) entries.size()))
        return fail ("no such entry");

    const auto& e = entries[(size_t) index];
    const auto quoted = e.name.quoted();
    std::unique_ptr<InputStream> in = std::make_unique<RegionStream> (*this, e.dataOffset, e.packedSize);

    if (e.deflated)
        in = std::make_unique<GZIPDecompressorInputStream> (in.release(), true, GZIPDecompressorInputStream::deflateFormat);

    HeapBlock<char> buffer (65536);
    int64 total = 0;
    uint32 crc = 0;

    for (;;)
    {
        // One byte more than declared may come out: then the size lied.
        const int wanted = (int) jmin ((int64) 65536, e.size - total + 1);
        const int got = in->read (buffer, wanted);

        if (got < 0)
            return fail ("an entry that can't be read: " + quoted);

        if (got == 0)
            break;

        total += got;

        if (total > e.size)
            return fail ("an entry larger than it says: " + quoted);

        crc = updateCrc (crc, buffer, (size_t) got);

        if (! out.write (buffer, (size_t) got))
            return fail ("can't write " + quoted);
    }

    if (total != e.size)
        return fail ("an entry smaller than it says: " + quoted);

    if (crc != e.crc)
        return fail ("an entry whose checksum is wrong: " + quoted);

    return true;
}

bool PackageReader::readEntry (int index, MemoryBlock& data, int64 maxBytes, String* error) const
{
    if (isPositiveAndBelow (index, (int) entries.size()) && entries[(size_t) index].size > maxBytes)
    {
        if (error != nullptr)
            *error = "an entry larger than it can be: " + entries[(size_t) index].name.quoted();

        return false;
    }

    MemoryOutputStream out (data, false);
    return copyEntry (index, out, error);
}

uint32 PackageReader::updateCrc (uint32 crc, const void* data, size_t size) noexcept
{
    static const CrcTable table;
    auto* p = static_cast<const uint8*> (data);
    crc = ~crc;

    while (size-- > 0)
        crc = table.values[(crc ^ *p++) & 0xff] ^ (crc >> 8);

    return ~crc;
}
