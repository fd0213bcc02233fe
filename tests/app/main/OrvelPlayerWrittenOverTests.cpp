// A playing sound file written over in place (cut, then written, as cp, sox
// and most editors do) while the built Orvel-Player plays it into a JACK
// server of the test's own, its two outputs recorded by jack_capture around
// the write. Each take is a 16-bit 48 kHz stereo WAV of a sine on the left
// and its cosine on the right (tests/support/QuadratureSound.h), so every
// recorded frame tells the gain and the phase apart. Whatever the file
// becomes, what is heard is the old samples going on, a crossfade into the
// new ones, or silence with the notice of a sound rewritten on disk: never
// noise, swapped channels, another pitch, or a jump from the old samples
// into the new.

#include "tests/app/support/ProgramOscSession.h"
#include "tests/support/QuadratureSound.h"
#include "tests/support/SanitizedBuild.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/WavChunkEdits.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr double kRate = 48000.0;
// Long enough to play through the start of the recorder and the recording.
constexpr double kTakeSeconds = 20.0;
constexpr double kCaptureSeconds = 3.0;
// The write comes once the player has played that long; the hearing starts
// half as far into the sound, past the fades of its start.
constexpr double kPlayedBeforeWrite = 0.1;
constexpr std::size_t kSettleFrames = static_cast<std::size_t>(kPlayedBeforeWrite / 2 * kRate);
constexpr char kTold[] = "cut or rewritten on disk while they were playing";

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Takes of each row: with the block's own check of the header taken out,
// about half the takes of a row were heard through the old header (in the
// others, a read of the mapping past the cut end turned the sound silent
// first). A take costs a few seconds (the recorder's start, its recording,
// the notice), the sanitizer's build several times more.
// ORVEL_WRITTEN_OVER_RUNS sets another count (a search for a rare fault).
int Takes()
{
    char const* const text = std::getenv("ORVEL_WRITTEN_OVER_RUNS");
    int const takes = text != nullptr ? std::atoi(text) : 0;
    return takes > 0 ? takes : kSanitizedBuild ? 2 : 4;
}

// How the file is written over: the new file's bytes, made from a scratch
// path before the recording starts.
struct Row {
    char const* label;
    std::function<std::vector<unsigned char>(std::string const& scratch)> bytes;
};

std::vector<Row> Rows()
{
    auto const sound = [](int format, double rate, double sign) {
        return [=](std::string const& scratch) {
            return QuadratureSound::Bytes(scratch, format, rate, sign, kTakeSeconds);
        };
    };
    return {
        {"the same sine as 24-bit (was full-scale noise)", sound(SF_FORMAT_WAV | SF_FORMAT_PCM_24, kRate, 1.0)},
        {"the same sine as 32-bit float (was a buzz)", sound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 1.0)},
        {"the same samples with a LIST chunk before the data (were swapped)",
         [](std::string const& scratch) {
             return WavChunkEdits::WithListChunk(QuadratureSound::Bytes(scratch, kWav16, kRate, 1.0, kTakeSeconds));
         }},
        {"the same format, other samples (was a click)", sound(kWav16, kRate, -1.0)},
        {"the same sine at 44.1 kHz (was the wrong pitch)", sound(kWav16, 44100.0, 1.0)},
    };
}

// The first frame from which both channels sound: the recorder is then
// connected to both outputs.
std::size_t FirstFrameOfBoth(ProgramRecording const& recording)
{
    for (std::size_t f = 0; f < recording.Frames(); ++f)
        if (recording.At(f, 0) != 0.0f && recording.At(f, 1) != 0.0f)
            return f;
    return recording.Frames();
}

class OrvelPlayerWrittenOver : public ProgramOscSession
{
protected:
    // The document of one sequence a take ("Take<n>", over "take<n>.wav"),
    // each with its player; the test's own engine lets the sounds go once
    // it is saved.
    void SaveTakesDocument(int takes)
    {
        mMix = std::make_unique<MixDocument>();
        for (int take = 0; take < takes; ++take) {
            std::string const path = TakePath(take);
            SoundFixtures::WriteBytes(
                path, QuadratureSound::Bytes((mFolder / "scratch.wav").string(), kWav16, kRate, 1.0, kTakeSeconds));
            QVProvider* const sound = QVProviderMgr::sShared.RegisterProvider(SoundFixtures::EnginePath(path));
            ASSERT_NE(sound, nullptr);
            ASSERT_EQ(sound->LoadSoundSync(), 0);
            mMix->sounds.push_back(sound);
            QVObjectSequence* const sequence = mMix->AddSequence(sound, kTakeSeconds, nullptr);
            sequence->akmSetName(AKString(("Take" + std::to_string(take)).c_str()), false);
            ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre + 1500.0 * (take % 8),
                                                  kLayerCentre + 1500.0 * (take / 8));
        }
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.25);
        mDocument = SaveDocument(mMix->document, kTitle);
        mMix.reset();
    }

    std::string TakePath(int take) const { return (mFolder / ("take" + std::to_string(take) + ".wav")).string(); }

    // One take: its player started, its file written over while the
    // recorder records; the fault heard, empty when none.
    std::string Take(Row const& row, int take)
    {
        std::string const player = ":Take" + std::to_string(take) + ":1";
        std::string const path = TakePath(take);
        std::vector<unsigned char> const bytes = row.bytes((mFolder / "scratch.wav").string());
        if (bytes.empty())
            return "the new file could not be made";
        // A notice a take before left open (its fault told) goes first: the
        // program shows one at a time.
        if (!Alerts().empty())
            CloseTheAlertWithOk();
        // Started once the recorder records, and written over a tenth of a
        // second in: the frames the player then reads lie in the write's
        // first run, back in the file as soon as it is cut. (A block that
        // reads past the file's end turns the sound silent, which would hide
        // a read through the old header.)
        ProgramRecording heard;
        bool played = false;
        bool written = false;
        CaptureOutputs(kCaptureSeconds, &heard, [&] {
            Osc("sssi player " + player + " play 1");
            played = PlayedTo(player, kPlayedBeforeWrite);
            written = played && QuadratureSound::WriteAt(path, bytes, 0, true);
        });
        Osc("sssi player " + player + " play 0");
        if (::testing::Test::HasFatalFailure())
            return "no recording";
        if (!played)
            return "the player did not play: " + ProgramHarness::Tail(mOutput);
        if (!written)
            return "the file could not be written over";

        // From a block of the old samples, whole: past the player's start
        // and before the write, at the level the outputs give them.
        std::size_t const reference = FirstFrameOfBoth(heard) + kSettleFrames;
        QuadratureSound::Judge judge;
        judge.rate = kRate;
        if (reference + 4 * judge.block > heard.Frames())
            return "the recording holds no sound";
        double level = 0.0;
        for (std::size_t f = reference; f < reference + judge.block; ++f)
            level += std::hypot(heard.At(f, 0), heard.At(f, 1));
        judge.amplitude = level / static_cast<double>(judge.block);
        QuadratureSound::Channels const channels = {heard.samples.data(), heard.samples.data() + 1, 2};
        QuadratureSound::Heard const result = QuadratureSound::Hear(channels, reference, heard.Frames(), judge);
        if (!result.fault.empty()) {
            // What it sounded like from there on, against the old sound's
            // level (RMS A/√2, peak A).
            std::ostringstream fault;
            fault << result.fault << "; from there on RMS " << heard.Rms(result.at) << " and peak over the recording "
                  << heard.Peak() << " where the sound has " << judge.amplitude / std::sqrt(2.0) << " and "
                  << judge.amplitude << "; " << heard.Frames() << " frames recorded";
            return fault.str();
        }
        if (std::fabs(std::fabs(result.endGain) - 1.0) > 0.05 && std::fabs(result.endGain) > 0.05)
            return "the recording ends at the sound times " + std::to_string(result.endGain);
        if (result.endGain > 0.95)
            std::cout << row.label << ", take " << take << ": the old samples went on to the recording's end"
                      << std::endl;
        // Silence is heard only with the notice, which names the file.
        if (std::fabs(result.endGain) <= 0.05) {
            std::string const name = "take" + std::to_string(take) + ".wav";
            std::string told;
            if (!WaitNudging(
                    [&] {
                        told = ComponentsText();
                        return !Alerts().empty() && told.find(kTold) != std::string::npos &&
                               told.find(name) != std::string::npos;
                    },
                    30s))
                return "silent without the notice: " + told;
            SaveSnapshot("written-over-" + std::to_string(take) + ".png");
            CloseTheAlertWithOk();
            if (::testing::Test::HasFatalFailure())
                return "the notice could not be closed";
        }
        return std::string();
    }
};

TEST_F(OrvelPlayerWrittenOver, ASoundWrittenOverInAnotherFormatOrWithOtherSamplesIsNeverHeardAsNoiseSwappedOrAJump)
{
    for (char const* tool : {"jackd", "jack_lsp", "jack_capture", "oscdump"})
        ASSERT_TRUE(ProgramHarness::HasCommand(tool)) << tool << " is not installed";
    std::vector<Row> const rows = Rows();
    int const takes = Takes();
    ASSERT_NO_FATAL_FAILURE(SaveTakesDocument(takes * static_cast<int>(rows.size())));
    mPreferences.oscSendEnabled = true;
    Launch(mDocument, kTitle, true);
    ASSERT_FALSE(IsSkipped()) << "the JACK server did not start";
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(static_cast<unsigned int>(takes * rows.size())); }, 60s))
        << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(StartOscDump());

    std::vector<int> failed(rows.size(), 0);
    std::vector<std::string> first(rows.size());
    int take = 0;
    for (int round = 0; round < takes && !HasFatalFailure(); ++round) {
        for (std::size_t r = 0; r < rows.size() && !HasFatalFailure(); ++r, ++take) {
            std::string const fault = Take(rows[r], take);
            if (!fault.empty() && failed[r]++ == 0)
                first[r] = fault;
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(failed[r], 0) << rows[r].label << ": of " << takes << " takes; the first: " << first[r];
    ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    if (!Alerts().empty()) {
        ASSERT_NO_FATAL_FAILURE(CloseTheAlertWithOk());
    }
    QuitAndCheckNothingIsLeft();
}

}  // namespace
