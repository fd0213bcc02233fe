/*
 * Makes test sounds by formula and carries them to and from disk. A recipe's format picks a bit
 * depth, the depth sets the grid of levels, and the interleaved samples go to libsndfile as
 * integers or floats. A sample depends only on signal, frame, channel and depth, so a test can
 * compute again what it expects to read back. Other helpers change the raw bytes of a finished
 * file. Failures reported through gtest here don't end the test, so callers still get a return
 * value.
 */
#include "tests/support/SoundFixtures.h"

#include "foundation/files/AKFileSystemText.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace SoundFixtures {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-sound-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in a
    // zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "can't create a temporary folder from " << pattern;
        return;
    }
    mPath = name.data();
}

TempFolder::~TempFolder()
{
    // The path is empty when the constructor could not make the folder, and then there is nothing
    // to remove.
    if (!mPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
}

unsigned int ExactBits(int format)
{
    // The mask drops the container and byte order bits, so WAV and AIFF of one sample type give
    // the same answer.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    default:
        return 24;
    }
}

namespace {

// Multiples of 2^-(bits-1): k / 2^(bits-1) for k in [-2^(bits-1), 2^(bits-1)).
float FromLevel(long long level, unsigned int bits) { return static_cast<float>(std::ldexp(level, -int(bits - 1))); }

bool IsIntegerFormat(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_PCM_U8:
        return true;
    default:
        return false;
    }
}

long long MaxLevel(unsigned int bits) { return (1ll << (bits - 1)) - 1; }

// A value spread over all `bits` bits, different for each frame and channel.
long long PatternLevel(unsigned long long frame, unsigned int channel, unsigned int bits)
{
    // Mixed from frame and channel alone, so every run gives the same values. The top `bits` bits
    // are kept and shifted down by half the range: at 8 bits, 0 to 255 becomes -128 to 127.
    uint64_t h = (frame + 1) * 0x9E3779B97F4A7C15ull ^ (channel + 1) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<long long>(h >> (64 - bits)) - (1ll << (bits - 1));
}

}  // namespace

float SignalSample(Signal signal, unsigned long long frame, unsigned int channel, unsigned int bits)
{
    switch (signal) {
    case Signal::Pattern:
        return FromLevel(PatternLevel(frame, channel, bits), bits);
    case Signal::Extremes:
        // The two sides differ by one level: at 16 bits the positive peak is 32767/32768, since
        // 1.0 is not on the grid.
        return (frame + channel) % 2 == 0 ? -1.0f : FromLevel(MaxLevel(bits), bits);
    case Signal::Sine: {
        // The period is 100 frames whatever rate the recipe names, so a 48000 Hz file plays it at
        // 480 Hz. Each channel is one radian ahead of the one before.
        double const x = 0.5 * std::sin(2.0 * M_PI * 441.0 * static_cast<double>(frame) / 44100.0 + channel);
        // Rounded to a whole level so that the sample lies on the grid; at 16 bits the peak of 0.5
        // is level 16384.
        return FromLevel(std::llround(std::ldexp(x, int(bits - 1))), bits);
    }
    case Signal::Silence:
        return 0.0f;
    case Signal::Spikes:
        // Adding 97 before the subtraction keeps the unsigned sum from wrapping at frame 0.
        // Channel 1 has its spikes at frames 1, 98, 195.
        return (frame + 97 - channel % 97) % 97 == 0 ? FromLevel(MaxLevel(bits), bits) : 0.0f;
    }
    return 0.0f;
}

std::vector<float> SignalFrames(Signal signal, unsigned int channels, unsigned long long frames, unsigned int bits)
{
    std::vector<float> samples(frames * channels);
    for (unsigned long long f = 0; f < frames; ++f) {
        for (unsigned int c = 0; c < channels; ++c)
            samples[f * channels + c] = SignalSample(signal, f, c, bits);
    }
    return samples;
}

bool WriteSoundFile(std::string const& path, SoundRecipe const& recipe)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = recipe.sampleRate;
    info.channels = static_cast<int>(recipe.channels);
    info.format = recipe.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "libsndfile can't write " << path << ": " << sf_strerror(nullptr);
        return false;
    }
    unsigned int const bits = ExactBits(recipe.format);
    std::vector<float> const samples = SignalFrames(recipe.signal, recipe.channels, recipe.frames, bits);
    sf_count_t written = 0;
    if (IsIntegerFormat(recipe.format)) {
        // Integers go left-justified: libsndfile shifts them into any size
        // without the rounding of its float path.
        std::vector<int> levels(samples.size());
        // Scaling by 2^31 fits an int because samples stay below 1: at 16 bits, -1 becomes -2^31
        // and 32767/32768 becomes 0x7FFF0000.
        for (size_t i = 0; i < samples.size(); ++i)
            levels[i] = static_cast<int>(std::ldexp(static_cast<double>(samples[i]), 31));
        written = sf_writef_int(file, levels.data(), static_cast<sf_count_t>(recipe.frames));
    } else {
        written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(recipe.frames));
    }
    sf_close(file);
    if (written != static_cast<sf_count_t>(recipe.frames)) {
        ADD_FAILURE() << "libsndfile wrote " << written << " of " << recipe.frames << " frames to " << path;
        return false;
    }
    return true;
}

std::vector<float> ReadSoundFile(std::string const& path, SF_INFO* info)
{
    SF_INFO local;
    // libsndfile wants the format field zero when it opens a file with a header for reading.
    std::memset(&local, 0, sizeof(local));
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &local);
    // Copied before the check, so the caller's struct is filled even when the open failed.
    if (info != nullptr)
        *info = local;
    if (file == nullptr) {
        ADD_FAILURE() << "libsndfile can't read " << path << ": " << sf_strerror(nullptr);
        return {};
    }
    std::vector<float> samples(static_cast<size_t>(local.frames) * static_cast<size_t>(local.channels));
    sf_count_t const read = sf_readf_float(file, samples.data(), local.frames);
    sf_close(file);
    // Cuts the buffer to the frames really delivered, so a short read does not end in made-up
    // zeros.
    samples.resize(static_cast<size_t>(read > 0 ? read : 0) * static_cast<size_t>(local.channels));
    return samples;
}

AKFilePath EnginePath(std::string const& systemPath)
{
    AKString text;
    if (!AKEngineTextFromSystemText(systemPath, &text))
        ADD_FAILURE() << "no engine path for " << systemPath;
    return AKFilePath(text);
}

std::vector<unsigned char> ReadBytes(std::string const& path)
{
    // Read in blocks: a character at a time, a sound of a few megabytes
    // took seconds of processor time in the sanitizer build.
    std::ifstream stream(path, std::ios::binary);
    std::vector<unsigned char> bytes;
    char block[1 << 16];
    // The last, partly filled block makes read() fail, but gcount() still tells its size. A file
    // of 70000 bytes comes as 65536, then 4464, then 0, which ends the loop. A file that does not
    // open gives no bytes.
    while (stream.read(block, sizeof(block)) || stream.gcount() > 0)
        bytes.insert(bytes.end(), block, block + stream.gcount());
    return bytes;
}

void WriteBytes(std::string const& path, std::vector<unsigned char> const& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TruncateFile(std::string const& path, unsigned long long size)
{
    std::error_code error;
    // A size beyond the present end would lengthen the file with zeros instead.
    std::filesystem::resize_file(path, size, error);
    if (error)
        ADD_FAILURE() << "can't truncate " << path << ": " << error.message();
}

bool MakeSocketEntry(std::string const& path)
{
    int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd == -1)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind makes the entry, and fails if something already stands at the path.
    bool const bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

void SetWavSizes(std::string const& path, unsigned int riffSize, unsigned int dataSize)
{
    std::vector<unsigned char> bytes = ReadBytes(path);
    auto const setSize = [&bytes](char const* tag, unsigned int size) {
        // Written as i + 8 so that tag and size field both fit, and so that a file under 8 bytes
        // is not searched at all.
        for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
            if (std::memcmp(bytes.data() + i, tag, 4) != 0)
                continue;
            // Lowest byte first, as RIFF stores numbers: 0x01020304 becomes 04 03 02 01.
            for (int b = 0; b < 4; ++b)
                bytes[i + 4 + static_cast<size_t>(b)] = static_cast<unsigned char>(size >> (8 * b));
            return true;
        }
        return false;
    };
    if (!setSize("RIFF", riffSize) || !setSize("data", dataSize))
        ADD_FAILURE() << path << " is not a WAV file";
    WriteBytes(path, bytes);
}

bool WriteConstantSound(std::string const& path, double level, double seconds, double sampleRate)
{
    SF_INFO info = {};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
    SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    // EXPECT_NE only records the failure, so the null handle must still be turned away here.
    if (file == nullptr)
        return false;
    // The frame count is cut to a whole number before doubling, so both channels stay complete:
    // 0.5 seconds at 44100 gives 22050 frames, 44100 samples.
    std::vector<double> const frames(static_cast<size_t>(seconds * sampleRate) * 2, level);
    sf_count_t const count = static_cast<sf_count_t>(frames.size() / 2);
    bool const written = sf_writef_double(file, frames.data(), count) == count;
    EXPECT_TRUE(written) << path;
    sf_close(file);
    return written;
}

}  // namespace SoundFixtures
