#pragma once

#include "base/JuceHeader.h"

// Reads a zip package (".mvx", ".vxc") that may come from anyone. Its own
// reader rather than JUCE's ZipFile, because the whole directory is checked
// before anything is believed:
//  - the file is a plain file (never a FIFO or a device), with one end
//    record that ends the file and a directory that lies inside it,
//  - every entry is stored or deflated, not encrypted, not ZIP64, with a
//    UTF-8 name, a local header that agrees with the directory, data that
//    lies before the directory and overlaps no other entry, and a stored
//    size equal to its packed size or a deflated one at most
//    maxExpansion times its packed size.
// Reading an entry checks its size and CRC-32 while the bytes pass.
class PackageReader
{
public:
    struct Entry
    {
        String name;
        bool isLink = false;
        bool deflated = false;
        uint32 crc = 0;
        int64 packedSize = 0, size = 0;
        int64 headerOffset = 0, dataOffset = 0;
    };

    static constexpr int maxDirectoryEntries = 64;
    static constexpr int64 maxExpansion = 1000;

    explicit PackageReader (const File& package);
    ~PackageReader();

    // False when the package was refused; getErrorText says why.
    bool isValid() const noexcept { return errorText.isEmpty(); }
    const String& getErrorText() const noexcept { return errorText; }

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    int indexOf (const String& name) const;
    // The bytes all entries expand to.
    int64 getTotalSize() const;

    // Copies an entry into the stream; false (with a reason) when it does not
    // come out at exactly its size with its CRC, or the stream fails.
    bool copyEntry (int index, OutputStream& out, String* error = nullptr) const;
    // Reads an entry of at most maxBytes into memory, checked as above.
    bool readEntry (int index, MemoryBlock& data, int64 maxBytes, String* error = nullptr) const;

    // CRC-32 (zip, gzip, PNG) of a block, continued from `crc`.
    static uint32 updateCrc (uint32 crc, const void* data, size_t size) noexcept;

private:
    class RegionStream;

    bool readAt (int64 offset, void* buffer, size_t size) const;
    bool readDirectory();
    bool refuse (const String& why);

    int fd = -1;
    int64 fileSize = 0;
    std::vector<Entry> entries;
    String errorText;

    JUCE_DECLARE_NON_COPYABLE (PackageReader)
};
