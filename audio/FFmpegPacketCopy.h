#pragma once

#include "base/JuceHeader.h"

// The media reader's store of audio packets: packets of containers that interleave or wrap them (Ogg pages, Matroska
// blocks, ASF payloads) are copied once into memory, or into a temporary
// file when they grow large.
class FFmpegPacketCopy
{
public:
    int64 append (const void* data, int size)
    {
        const auto pos = written;

        if (file == nullptr && memory.getDataSize() + (size_t) size > memoryLimit)
        {
            file = std::make_unique<TemporaryFile> (".vxpackets");
            fileStream = file->getFile().createOutputStream();

            if (fileStream == nullptr || ! fileStream->write (memory.getData(), memory.getDataSize()))
                return -1;

            memory.reset();
        }

        if (fileStream != nullptr ? ! fileStream->write (data, (size_t) size) : ! memory.write (data, (size_t) size))
            return -1;

        written += size;
        return pos;
    }

    void finish()
    {
        if (fileStream != nullptr)
        {
            fileStream->flush();
            fileStream.reset();
            reader = file->getFile().createInputStream();
        }
        else
        {
            reader = std::make_unique<MemoryInputStream> (memory.getData(), memory.getDataSize(), false);
        }
    }

    InputStream* getStream() const { return reader.get(); }

private:
    static constexpr size_t memoryLimit = 1024 * 1024;
    MemoryOutputStream memory;
    std::unique_ptr<TemporaryFile> file;
    std::unique_ptr<OutputStream> fileStream;
    std::unique_ptr<InputStream> reader;
    int64 written = 0;
};
