#pragma once

#include "base/JuceHeader.h"

#include <vector>
#include <zlib.h>

// A zip written byte by byte, so that a test can say anything in it.
struct RawZipEntry
{
    String name;
    MemoryBlock data;
    int64 declaredSize = -1;  // -1: the real size
    uint32 externalAttributes = 0;
};

inline MemoryBlock makeRawZip (const std::vector<RawZipEntry>& entries)
{
    MemoryOutputStream out;
    MemoryOutputStream directory;

    for (auto& e : entries)
    {
        const auto offset = (uint32) out.getPosition();
        const auto crc = (uint32) crc32 (0, (const Bytef*) e.data.getData(), (uInt) e.data.getSize());
        const auto size = (uint32) (e.declaredSize >= 0 ? e.declaredSize : (int64) e.data.getSize());
        const auto stored = (uint32) e.data.getSize();
        const auto name = e.name.toStdString();

        out.writeInt (0x04034b50);
        out.writeShort (20); out.writeShort (0); out.writeShort (0);
        out.writeShort (0); out.writeShort (0);
        out.writeInt ((int) crc); out.writeInt ((int) stored); out.writeInt ((int) size);
        out.writeShort ((short) name.size()); out.writeShort (0);
        out.write (name.data(), name.size());
        out.write (e.data.getData(), e.data.getSize());

        directory.writeInt (0x02014b50);
        directory.writeShort (0x031e); directory.writeShort (20);
        directory.writeShort (0); directory.writeShort (0);
        directory.writeShort (0); directory.writeShort (0);
        directory.writeInt ((int) crc); directory.writeInt ((int) stored); directory.writeInt ((int) size);
        directory.writeShort ((short) name.size()); directory.writeShort (0); directory.writeShort (0);
        directory.writeShort (0); directory.writeShort (0);
        directory.writeInt ((int) e.externalAttributes);
        directory.writeInt ((int) offset);
        directory.write (name.data(), name.size());
    }

    const auto directoryStart = (uint32) out.getPosition();
    out << directory;
    out.writeInt (0x06054b50);
    out.writeShort (0); out.writeShort (0);
    out.writeShort ((short) entries.size()); out.writeShort ((short) entries.size());
    out.writeInt ((int) directory.getDataSize()); out.writeInt ((int) directoryStart);
    out.writeShort (0);
    return out.getMemoryBlock();
}

inline RawZipEntry entry (const String& name, const String& text = "data")
{
    RawZipEntry e;
    e.name = name;
    e.data.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return e;
}
