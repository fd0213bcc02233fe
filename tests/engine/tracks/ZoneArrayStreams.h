#pragma once

// Zone arrays written to and read from memory streams in their binary form.

#include "engine/tracks/QVTrackZoneArray.h"
#include "foundation/files/AKFile.h"
#include "foundation/values/AKMemoryBlock.h"

#include <gtest/gtest.h>

namespace ZoneArrayStreams {

class Stream
{
public:
    explicit Stream(unsigned int endianness) : mFile(kAKFileModeMemoryStream)
    {
        mFile.SetEndianness(endianness);
        EXPECT_EQ(mFile.CreateForReadWrite(), 0);
    }
    AKFile& File() { return mFile; }
    AKMemoryBlock Bytes() const
    {
        AKMemoryBlock bytes;
        mFile.GetMemoryStreamDataBlock(&bytes);
        return bytes;
    }

private:
    AKFile mFile;
};

inline AKMemoryBlock BinaryForm(QVTrackZoneArray const& zones, unsigned int endianness)
{
    Stream stream(endianness);
    EXPECT_EQ(zones.WriteToFile(stream.File()), 0);
    return stream.Bytes();
}

// Reads the bytes into `zones`; the status, and the position reached.
inline int ReadBinary(AKMemoryBlock const& bytes, unsigned int endianness, QVTrackZoneArray* zones,
                      unsigned long long maxBytes = kQVTrackZoneNoByteLimit, unsigned long long* position = nullptr)
{
    AKFile file(bytes);
    file.SetEndianness(endianness);
    EXPECT_EQ(file.OpenForRead(), 0);
    int const status = zones->ReadFromFile(file, maxBytes);
    if (position)
        file.GetPos(position);
    return status;
}

}  // namespace ZoneArrayStreams
