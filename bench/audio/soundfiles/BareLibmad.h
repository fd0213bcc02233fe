#pragma once

// The MP3 side of the loading benchmarks: a stereo sine encoded with LAME,
// and the least a decoded load can cost, a bare libmad loop over the whole
// file held in memory (every frame decoded, synthesised and converted to
// interleaved float).

#include <lame/lame.h>
#include <mad.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace BareLibmad {

// Writes `seconds` of a stereo sine (440 Hz left, 660 Hz right) at `rate`,
// 192 kbit/s, without a VBR tag; false when the file cannot be written.
inline bool WriteSineFile(std::string const& path, int rate, int seconds)
{
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    lame_t lame = lame_init();
    lame_set_num_channels(lame, 2);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_brate(lame, 192);
    lame_set_bWriteVbrTag(lame, 0);
    lame_init_params(lame);
    std::vector<float> left(static_cast<size_t>(rate)), right(static_cast<size_t>(rate));
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * rate + 7200));
    for (int second = 0; second < seconds; ++second) {
        for (int i = 0; i < rate; ++i) {
            double const t = static_cast<double>(second * rate + i) / rate;
            left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * t));
            right[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * 660.0 * t));
        }
        int const bytes = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), rate, out.data(),
                                                        static_cast<int>(out.size()));
        std::fwrite(out.data(), 1, static_cast<size_t>(bytes), file);
    }
    int const bytes = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
    std::fwrite(out.data(), 1, static_cast<size_t>(bytes), file);
    lame_close(lame);
    return std::fclose(file) == 0;
}

inline float Convert(mad_fixed_t value)
{
    if (value >= MAD_F_ONE)
        value = MAD_F_ONE - 1;
    else if (value < -MAD_F_ONE)
        value = -MAD_F_ONE;
    return static_cast<float>(value) * (1.0f / MAD_F_ONE);
}

// Decodes a whole stereo file held in memory (followed by libmad's guard)
// into interleaved floats; the frames produced, at most what `out` holds.
inline unsigned long long Decode(std::vector<unsigned char> const& data, std::vector<float>& out)
{
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
    mad_stream_buffer(&stream, data.data(), data.size());
    unsigned long long frames = 0;
    for (;;) {
        if (mad_frame_decode(&frame, &stream) != 0) {
            if (MAD_RECOVERABLE(stream.error))
                continue;
            break;
        }
        mad_synth_frame(&synth, &frame);
        unsigned int const length = synth.pcm.length;
        if ((frames + length) * 2 > out.size())
            break;
        float* destination = out.data() + frames * 2;
        for (unsigned int i = 0; i < length; ++i) {
            destination[2 * i] = Convert(synth.pcm.samples[0][i]);
            destination[2 * i + 1] = Convert(synth.pcm.samples[1][i]);
        }
        frames += length;
    }
    mad_synth_finish(&synth);
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    return frames;
}

// Reads the whole file into memory followed by libmad's guard, then decodes.
inline unsigned long long Load(std::string const& path, std::vector<float>& out)
{
    std::vector<unsigned char> data;
    FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    std::fseek(file, 0, SEEK_END);
    data.resize(static_cast<size_t>(std::ftell(file)) + MAD_BUFFER_GUARD, 0);
    std::fseek(file, 0, SEEK_SET);
    size_t const read = std::fread(data.data(), 1, data.size() - MAD_BUFFER_GUARD, file);
    std::fclose(file);
    data.resize(read + MAD_BUFFER_GUARD);
    return Decode(data, out);
}

}  // namespace BareLibmad
