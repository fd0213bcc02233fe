#include "audio/soundfiles/QVSoundFileReaderLibMadLow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Size of a leading tag: ID3v1 ("TAG", 128 bytes), ID3v2 ("ID3", header plus
// synchsafe size plus an optional footer), or 0. A tag footer ("3DI") at the
// start of the data measures nothing.
static unsigned long LeadingTagSize(unsigned char const* data, unsigned long length)
{
    if (length >= 3 && data[0] == 'T' && data[1] == 'A' && data[2] == 'G')
        return 128;
    if (length < 10)
        return 0;
    bool const isHeader = data[0] == 'I' && data[1] == 'D' && data[2] == '3';
    bool const isFooter = data[0] == '3' && data[1] == 'D' && data[2] == 'I';
    if (!isHeader && !isFooter)
        return 0;
    if (data[3] == 0xFF || data[4] == 0xFF)
        return 0;
    if (data[6] >= 0x80 || data[7] >= 0x80 || data[8] >= 0x80 || data[9] >= 0x80)
        return 0;
    if (isFooter)
        return 0;
    unsigned long const size = (static_cast<unsigned long>(data[6]) << 21) |
                               (static_cast<unsigned long>(data[7]) << 14) |
                               (static_cast<unsigned long>(data[8]) << 7) | static_cast<unsigned long>(data[9]);
    unsigned long const footer = (data[5] & 0x10) ? 10 : 0;
    return 10 + size + footer;
}

// Whether 32 bits name an encoder's information frame: "Xing", "Info",
// "LAME", or the end of "Xing" or "Info" followed by two zero bytes (a header
// placed two bytes early in a CRC-protected stream).
static bool IsInfoFrameMark(unsigned long mark)
{
    constexpr unsigned long kXing = 0x58696E67;
    constexpr unsigned long kInfo = 0x496E666F;
    constexpr unsigned long kLame = 0x4C414D45;
    return mark == kXing || mark == kInfo || mark == kLame || mark == 0x6E670000 || mark == 0x666F0000;
}

static unsigned long ReadBigEndian32(unsigned char const* bytes)
{
    return (static_cast<unsigned long>(bytes[0]) << 24) | (static_cast<unsigned long>(bytes[1]) << 16) |
           (static_cast<unsigned long>(bytes[2]) << 8) | static_cast<unsigned long>(bytes[3]);
}

// The encoder's figures in an information frame whose ancillary data (`bytes`,
// from the mark on) is given: the audio frame count of the Xing or Info
// header, then the delay and padding of the encoder's extension that follows
// it. Nothing is set unless both are there.
static void ReadEncoderGaps(unsigned char const* bytes, size_t length, unsigned long mark, unsigned int frameSamples,
                            QVMadEncoderGaps* gaps)
{
    constexpr unsigned long kLame = 0x4C414D45;
    if (mark == kLame)
        return;  // an extension without a Xing or Info header: no frame count
    // A header placed two bytes early has its fields two bytes early too.
    size_t at = (mark & 0xFFFF) == 0 ? 2 : 4;
    if (at + 4 > length)
        return;
    unsigned long const flags = ReadBigEndian32(bytes + at);
    at += 4;
    if ((flags & 1) == 0 || at + 4 > length)
        return;
    unsigned long long const frames = ReadBigEndian32(bytes + at);
    at += 4;
    at += (flags & 2) ? 4 : 0;    // byte count
    at += (flags & 4) ? 100 : 0;  // seek table
    at += (flags & 8) ? 4 : 0;    // quality
    // The extension: a 9-byte encoder name, 12 bytes of settings, then the
    // delay and the padding, 12 bits each.
    if (at + 24 > length)
        return;
    unsigned char const* extension = bytes + at;
    bool const known = std::memcmp(extension, "LAME", 4) == 0 || std::memcmp(extension, "Lavc", 4) == 0 ||
                       std::memcmp(extension, "Lavf", 4) == 0;
    if (!known)
        return;
    unsigned int const delay = (static_cast<unsigned int>(extension[21]) << 4) | (extension[22] >> 4);
    unsigned int const padding = ((static_cast<unsigned int>(extension[22]) & 0x0F) << 8) | extension[23];
    gaps->delay = delay;
    gaps->padding = padding;
    gaps->frames = frames * frameSamples;
}

unsigned long mad_skip_metadata(unsigned char const* data, unsigned long length)
{
    return mad_skip_metadata(data, length, nullptr);
}

unsigned long mad_skip_metadata(unsigned char const* data, unsigned long length, QVMadEncoderGaps* gaps)
{
    if (gaps != nullptr)
        *gaps = QVMadEncoderGaps();
    if (data == nullptr)
        return 0;
    unsigned long size = LeadingTagSize(data, length);
    if (size >= length)
        return size;

    mad_stream stream;
    mad_frame frame;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_stream_buffer(&stream, data + size, length - size);
    if (mad_frame_decode(&frame, &stream) == 0 && stream.anc_bitlen >= 32) {
        mad_bitptr mark = stream.anc_ptr;
        unsigned long const value = mad_bit_read(&mark, 32);
        if (IsInfoFrameMark(value)) {
            size += static_cast<unsigned long>(stream.next_frame - stream.this_frame);
            if (gaps != nullptr) {
                // The ancillary data as bytes, from the mark on.
                unsigned char bytes[kQVMadInfoFrameProbeSize];
                size_t const count = std::min<size_t>(stream.anc_bitlen / 8, sizeof(bytes));
                mad_bitptr at = stream.anc_ptr;
                for (size_t i = 0; i < count; ++i)
                    bytes[i] = static_cast<unsigned char>(mad_bit_read(&at, 8));
                ReadEncoderGaps(bytes, count, value, 32 * MAD_NSBSAMPLES(&frame.header), gaps);
            }
        }
    }
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    return size;
}
