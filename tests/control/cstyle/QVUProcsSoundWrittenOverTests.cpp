// A sound file written over on disk while it plays, by every door that
// changes its bytes, its header or the file its path names, pulled by a
// host's own thread in the real-time engine while a busy loop shares that
// thread's processor (the file watch's thread then often comes late). What
// is heard is always the sound the file held or holds, scaled by a gain that
// moves smoothly: the old samples going on, a crossfade into the new ones,
// or silence with the notice for a sound written over (its provider then
// unusable). Never noise, swapped channels, another pitch, or a block that
// plays the old samples and steps into the new ones.
//
// Where the system leases the playing file, the blocks skip their compares
// while the lease stands: rows with writers in other processes (cp, dd, sox,
// another user) break it, a writer that held the file open before it played
// keeps it from being granted, and a writer's close gives it back.
//
// A writer that passes a block in the middle of its read, which the table
// meets only now and then on a loaded machine, is made certain in a table of
// its own (QVUProcsSoundChangedMidRead): the change is made from the fault
// of a page the block's read meets, by each way a block reads a sound.
//
// The sound is a sine on the left and its cosine on the right, so that each
// frame tells the gain and the phase apart: left = g·A·sin θ, right =
// g·A·cos θ, θ moving by a known step per frame.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleRealTimeEngine.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "audio/providers/QVProviderFileWatch.h"
#include "tests/support/QuadratureSound.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/WavChunkEdits.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace WavChunkEdits;

namespace {

constexpr double kRate = 48000.0;
constexpr unsigned int kBlock = 256;
constexpr double kAmplitude = QuadratureSound::kAmplitude;
constexpr double kSeconds = 4.0;
// Blocks pulled before the change, at most while it is made, and after it
// before the check: fewer than the sound holds.
constexpr unsigned int kBlocksBefore = 24;
constexpr unsigned int kBlocksDuring = 400;
constexpr unsigned int kBlocksAfter = 64;
// Blocks a row's writer lets be pulled while it stands still mid-file.
constexpr unsigned int kBlocksStill = 8;
constexpr unsigned int kMaxBlocks = kBlocksBefore + kBlocksStill + kBlocksDuring + kBlocksAfter;
constexpr unsigned int kBlocksPerYield = 4;
// Runs of each row: a rewrite of the same format caught the file watch
// late in about one run of ten before the block learnt of it itself.
// ORVEL_WRITTEN_OVER_RUNS sets another count (a search for a rare fault).
// The thread sanitizer makes a run about four times as slow: fewer runs keep
// the table near two minutes there.
#if defined(__SANITIZE_THREAD__)
constexpr int kRuns = 4;
#else
constexpr int kRuns = 10;
#endif
// How far a frame may stand from g times the sound (the 16-bit steps, the
// resampling of a sound read again at another rate), and how much the gain
// may move from one frame to the next (a crossfade over the overlap tail
// moves it by far less; a jump between the old samples and the new moves it
// by up to 2).
constexpr double kFrameTolerance = 0.02;
constexpr double kGainStepMax = 0.05;

// The sound in a file's bytes, over kSeconds scaled by `length`.
std::vector<unsigned char> SoundBytes(std::string const& scratch, int format, double rate, double sign,
                                      double length = 1.0, int channels = 2)
{
    return QuadratureSound::Bytes(scratch, format, rate, sign, kSeconds * length, channels);
}

using QuadratureSound::WriteAt;

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// A provider playing the sound in a document whose blocks a thread of the
// test pulls.
struct Stage {
    SoundFixtures::TempFolder folder;
    std::string path;
    int provider = 0;
    int document = 0;
    // A writer's descriptor of the file, opened before it played; -1: none.
    int heldOpen = -1;

    ~Stage()
    {
        if (heldOpen >= 0)
            ::close(heldOpen);
    }

    // Called by a change once its bytes are made, just before they reach
    // the file: the blocks allowed while it is made are pulled from then on
    // (the thread pulls them far faster than a sound is made).
    std::function<void()> writing;
    // Lets the thread pull that many more blocks and waits until it has.
    std::function<void(unsigned int)> pull;

    std::string Scratch() const { return folder.File("scratch.wav"); }
    // Another sound's file beside the played one, for a writer to copy from.
    std::string Other() const { return folder.File("other.wav"); }
    void Writing()
    {
        if (writing)
            writing();
        writing = nullptr;
    }
    int ReplaceSound(std::string const& with) const
    {
        QVGandlerParam param;
        param.WithOptionAsAKFilePath("OldPath", AKFilePath(("#" + std::to_string(provider)).c_str()));
        param.WithOptionAsAKFilePath("SoundPath", SoundFixtures::EnginePath(with));
        return QVGandler::sShared.DoCmd_ApplicationReplaceSound(param, true);
    }
};

// Where a row's writer writes the new samples over the old ones in place,
// front to back and without a cut, so that the file holds the new samples up
// to where it stands and the old ones after it.
enum class InPlace {
    No,
    // From the file's first byte (the header written again as it was).
    FromStart,
    // From the first sample, the header left.
    FromSamples,
};

// Whether the system leases the playing file before the change.
enum class Lease {
    Any,
    Granted,
    // A writer holds the file open for writing: the blocks compare.
    Refused,
    // Granted, and granted again once the writer closed the file (the sound
    // then plays on under the lease).
    GrantedAgain,
};

// What the last blocks must hold once the change is over.
enum class End {
    // The sound, the old or the new, or silence with the notice.
    Any,
    // The sound at full level: the old samples go on, or the sound was read
    // again as the file now is.
    Sounding,
};

struct Row {
    char const* label;
    int format;  // of the file played
    std::function<bool(Stage&)> change;
    End end;
    // Made once the blocks allowed while the file was written were pulled,
    // none being pulled meanwhile (a sound read again while blocks are pulled:
    // QVUProcsSoundReadAgainWhilePulled).
    std::function<bool(Stage&)> repair = nullptr;
    InPlace inPlace = InPlace::No;
    Lease lease = Lease::Any;
    // Made before the sound is loaded (a writer opening the file).
    std::function<bool(Stage&)> before = nullptr;
};

// The file written over by a command of another process, run once the new
// sound is in Other(): `%s` stands for Other(), `%d` for the played file.
std::function<bool(Stage&)> Command(int format, double sign, std::string const& command)
{
    return [=](Stage& stage) {
        SoundFixtures::WriteBytes(stage.Other(), SoundBytes(stage.Scratch(), format, kRate, sign));
        std::string line;
        for (char const c : command) {
            if (!line.empty() && line.back() == '%' && (c == 's' || c == 'd')) {
                line.pop_back();
                line += "'" + (c == 's' ? stage.Other() : stage.path) + "'";
            } else {
                line += c;
            }
        }
        stage.Writing();
        return std::system((line + " 2>/dev/null").c_str()) == 0;
    };
}

// The same as Command, run as the user nobody over a file that user may
// write (the writer is then never the lease's owner).
std::function<bool(Stage&)> CommandAsNobody(int format, double sign, std::string const& command)
{
    return [=](Stage& stage) {
        if (::chmod(stage.folder.Path().c_str(), 0755) != 0 || ::chmod(stage.path.c_str(), 0666) != 0)
            return false;
        return Command(format, sign, "setpriv --reuid=nobody --regid=nogroup --clear-groups " + command)(stage);
    };
}

// In place by a writer that opened the file for writing before it played.
bool OpenBeforeItPlays(Stage& stage)
{
    stage.heldOpen = ::open(stage.path.c_str(), O_WRONLY | O_CLOEXEC);
    return stage.heldOpen >= 0;
}

bool WriteThroughHeldDescriptor(Stage& stage, int format, double sign)
{
    std::vector<unsigned char> const bytes = SoundBytes(stage.Scratch(), format, kRate, sign);
    stage.Writing();
    size_t done = 0;
    while (done < bytes.size()) {
        size_t const run = std::min(QuadratureSound::kWriteRun, bytes.size() - done);
        ssize_t const wrote = ::pwrite(stage.heldOpen, bytes.data() + done, run, static_cast<off_t>(done));
        if (wrote <= 0)
            break;
        done += static_cast<size_t>(wrote);
    }
    bool const closed = ::close(stage.heldOpen) == 0;
    stage.heldOpen = -1;
    return closed && done == bytes.size();
}

// Sounds whose file is leased now, waited for (the watch's thread gives a
// lease back after a writer's close), for at most a minute.
bool WaitGuarded(unsigned int wanted)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (QVProviderFileWatch::Shared().GuardedCount() != wanted) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The file written over with the sound in another format, cut first or not.
std::function<bool(Stage&)> Rewrite(int format, double rate = kRate, double sign = 1.0, bool truncate = true,
                                    double length = 1.0)
{
    return [=](Stage& stage) {
        std::vector<unsigned char> const bytes = SoundBytes(stage.Scratch(), format, rate, sign, length);
        stage.Writing();
        return WriteAt(stage.path, bytes, 0, truncate);
    };
}

std::vector<Row> Rows()
{
    std::vector<Row> rows = {
        {"the same format and header, other samples (cut and written)", kWav16, Rewrite(kWav16, kRate, -1.0), End::Any},
        {"16-bit written over by 24-bit", kWav16, Rewrite(kWav24), End::Any},
        {"16-bit written over by float", kWav16, Rewrite(kWavFloat), End::Any},
        {"float written over by 16-bit", kWavFloat, Rewrite(kWav16), End::Any},
        {"a LIST chunk before the data", kWav16,
         [](Stage& stage) {
             std::vector<unsigned char> const bytes = WithListChunk(SoundBytes(stage.Scratch(), kWav16, kRate, 1.0));
             stage.Writing();
             return WriteAt(stage.path, bytes, 0, true);
         },
         End::Any},
        {"48 kHz written over at 44.1 kHz", kWav16, Rewrite(kWav16, 44100.0), End::Any},
        {"a shorter file", kWav16, Rewrite(kWav16, kRate, 1.0, true, 0.5), End::Any},
        {"other samples written without a cut", kWav16, Rewrite(kWav16, kRate, -1.0, false), End::Any, nullptr,
         InPlace::FromStart},
        {"24-bit written over a 16-bit file without a cut", kWav16, Rewrite(kWav24, kRate, 1.0, false), End::Any},
        {"part of the samples written, the header left", kWav16,
         [](Stage& stage) {
             // From the first sample to three quarters of the sound, past
             // every frame the run plays.
             std::vector<unsigned char> bytes = SoundBytes(stage.Scratch(), kWav16, kRate, -1.0);
             size_t const first = DataOffsetOf(bytes);
             bytes.resize(bytes.size() * 3 / 4 & ~size_t(3));
             stage.Writing();
             return first > 0 && WriteAt(stage.path, bytes, first, false);
         },
         End::Any, nullptr, InPlace::FromSamples},
        {"part of the samples written, the writer standing still at a page the blocks then read", kWav16,
         [](Stage& stage) {
             // As above, the writer stopping at the first page past the
             // start of the fourth block after the change (a copy waiting
             // on its source, a system writing a page at a time) while the
             // blocks are read across it, then writing the rest.
             std::vector<unsigned char> bytes = SoundBytes(stage.Scratch(), kWav16, kRate, -1.0);
             size_t const first = DataOffsetOf(bytes);
             bytes.resize(bytes.size() * 3 / 4 & ~size_t(3));
             size_t const page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
             size_t const stop = ((first + size_t(kBlocksBefore + 3) * kBlock * 4) / page + 1) * page;
             std::vector<unsigned char> const head(bytes.begin(), bytes.begin() + static_cast<long>(stop));
             if (first == 0 || !WriteAt(stage.path, head, first, false))
                 return false;
             stage.pull(kBlocksStill);
             stage.Writing();
             return WriteAt(stage.path, bytes, stop, false);
         },
         End::Any, nullptr, InPlace::FromSamples},
        {"AIFF written over by 24-bit AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
         Rewrite(SF_FORMAT_AIFF | SF_FORMAT_PCM_24), End::Any},
        {"AIFF, other samples", SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
         Rewrite(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kRate, -1.0), End::Any},
        {"8-bit written over by 16-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, Rewrite(kWav16), End::Any},
        {"32-bit written over by float", SF_FORMAT_WAV | SF_FORMAT_PCM_32, Rewrite(kWavFloat), End::Any},
        {"double written over by 16-bit", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, Rewrite(kWav16), End::Any},
        {"24-bit written over by 16-bit", kWav24, Rewrite(kWav16), End::Any},
        {"a FLAC (decoded) written over by a WAV", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, Rewrite(kWav16), End::Sounding},
        {"written aside and renamed over", kWav16,
         [](Stage& stage) {
             std::string const aside = stage.folder.File("aside.wav");
             SoundFixtures::WriteBytes(aside, SoundBytes(stage.Scratch(), kWav24, 44100.0, -1.0));
             stage.Writing();
             return ::rename(aside.c_str(), stage.path.c_str()) == 0;
         },
         End::Sounding},
        {"deleted", kWav16,
         [](Stage& stage) {
             stage.Writing();
             return ::unlink(stage.path.c_str()) == 0;
         },
         End::Sounding},
        {"written over by 24-bit, then Replace Sound with the same path", kWav16, Rewrite(kWav24), End::Sounding,
         [](Stage& stage) { return stage.ReplaceSound(stage.path) == 0; }},
        {"written over by float at 44.1 kHz, then Replace Sound with the same path", kWav16,
         Rewrite(kWavFloat, 44100.0), End::Sounding, [](Stage& stage) { return stage.ReplaceSound(stage.path) == 0; }},
        {"found again in another format by Retrieve Lost Sounds", kWav16, Rewrite(kWav24), End::Sounding,
         [](Stage& stage) {
             std::string const found = stage.folder.File("found");
             if (stage.ReplaceSound(stage.folder.File("lost.wav")) == 0 || ::mkdir(found.c_str(), 0755) != 0)
                 return false;
             SoundFixtures::WriteBytes(found + "/lost.wav", SoundBytes(stage.Scratch(), kWav24, kRate, 1.0));
             QVGandlerParam param;
             param.WithOptionAsAKFilePath("BasePath", SoundFixtures::EnginePath(found));
             return QVGandler::sShared.DoCmd_ApplicationRetrieveLostSounds(param, false) == 0;
         }},
        {"leased, cp of other samples over it (another process)", kWav16, Command(kWav16, -1.0, "cp %s %d"), End::Any,
         nullptr, InPlace::No, Lease::Granted},
        {"leased, cp of a 24-bit sound over it (another process)", kWav16, Command(kWav24, 1.0, "cp %s %d"), End::Any,
         nullptr, InPlace::No, Lease::Granted},
        {"leased, sox converting over it at 44.1 kHz (another process)", kWav16,
         Command(kWav16, 1.0, "sox %s -r 44100 -b 24 -t wav %d"), End::Any, nullptr, InPlace::No, Lease::Granted},
        {"leased, dd of other samples in place, then leased again", kWav16,
         Command(kWav16, -1.0, "dd if=%s of=%d bs=65536 conv=notrunc status=none"), End::Any, nullptr,
         InPlace::FromStart, Lease::GrantedAgain},
        {"leased, dd of a float sound in place (another process)", kWav16,
         Command(kWavFloat, 1.0, "dd if=%s of=%d bs=65536 conv=notrunc status=none"), End::Any, nullptr, InPlace::No,
         Lease::Granted},
        {"leased, dd of other samples in place by another user", kWav16,
         CommandAsNobody(kWav16, -1.0, "dd if=%s of=%d bs=65536 conv=notrunc status=none"), End::Any, nullptr,
         InPlace::FromStart, Lease::GrantedAgain},
        {"opened for writing before it played, then other samples in place", kWav16,
         [](Stage& stage) { return WriteThroughHeldDescriptor(stage, kWav16, -1.0); }, End::Any, nullptr,
         InPlace::FromStart, Lease::Refused, OpenBeforeItPlays},
        {"opened for writing before it played, then 24-bit in place", kWav16,
         [](Stage& stage) { return WriteThroughHeldDescriptor(stage, kWav24, 1.0); }, End::Any, nullptr, InPlace::No,
         Lease::Refused, OpenBeforeItPlays},
    };
    return rows;
}

// Waits for the provider's state to be `wanted` (the calls idle the engine).
bool WaitState(int provider, int wanted)
{
    for (int i = 0; i < 2000; ++i) {
        int state = 0;
        if (_QX_getProviderState(provider, &state, nullptr) != 0)
            return false;
        if (state == wanted)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Pins the calling thread to one processor.
void PinTo(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// The blocks a host's thread pulls, as fast as it can, with a busy loop on
// its processor, up to the count it is allowed.
class Puller
{
public:
    // `block`: the frames of each block, at most kBlock * kMaxBlocks in all.
    Puller(int document, unsigned int allowed, unsigned int block = kBlock)
        : mDocument(document), mBlock(block), mAllowed(allowed)
    {
        for (std::vector<float>& channel : mHeard)
            channel.resize(static_cast<size_t>(kMaxBlocks) * kBlock);
        int const cpu = sched_getcpu() >= 0 ? sched_getcpu() : 0;
        mBusy = std::thread([this, cpu] {
            PinTo(cpu);
            while (!mStop.load(std::memory_order_relaxed)) {
            }
        });
        mThread = std::thread([this, cpu] {
            PinTo(cpu);
            mThreadId.store(static_cast<pid_t>(::syscall(SYS_gettid)));
            while (!mStop.load()) {
                unsigned int const b = mPulled.load();
                if (b >= mAllowed.load()) {
                    std::this_thread::yield();
                    continue;
                }
                float* channels[2] = {mHeard[0].data() + size_t(b) * mBlock, mHeard[1].data() + size_t(b) * mBlock};
                if (_QX_audioCopyNextBuffer32(mDocument, channels, nullptr, 2, mBlock) != 0)
                    mFailed = true;
                // A yield every few blocks gives the busy loop the processor
                // for a slice, as a host's thread meets it on a loaded
                // machine (after every block, a run would last seconds).
                mPulled.store(b + 1);
                if ((b + 1) % kBlocksPerYield == 0)
                    std::this_thread::yield();
            }
        });
    }
    ~Puller() { Stop(); }

    // Lets the thread pull `more` blocks past those it was allowed.
    void Allow(unsigned int more) { mAllowed.fetch_add(more); }
    // Waits until every block allowed was pulled.
    void WaitPulled() const
    {
        while (mPulled.load() < mAllowed.load())
            std::this_thread::yield();
    }
    unsigned int Pulled() const { return mPulled.load(); }
    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mBusy.joinable())
            mBusy.join();
    }
    bool Failed() const { return mFailed.load(); }
    // The host's thread's system id, once it pulls.
    pid_t ThreadId() const { return mThreadId.load(); }
    std::vector<float> const& Heard(unsigned int c) const { return mHeard[c]; }

private:
    int const mDocument;
    unsigned int const mBlock;
    std::vector<float> mHeard[2];
    std::atomic<unsigned int> mAllowed;
    std::atomic<unsigned int> mPulled{0};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mFailed{false};
    std::atomic<pid_t> mThreadId{0};
    std::thread mBusy;
    std::thread mThread;
};

// What a run heard, checked frame by frame from the block before the
// change to the end; `stops`: the heard frames just before which the row's
// writer may stand still (see QuadratureSound::Judge).
QuadratureSound::Heard Check(Puller const& puller, unsigned int from, unsigned int to,
                             std::function<bool(size_t)> stops)
{
    QuadratureSound::Judge judge;
    judge.rate = kRate;
    judge.amplitude = kAmplitude;
    judge.frameTolerance = kFrameTolerance;
    judge.gainStepMax = kGainStepMax;
    judge.block = kBlock;
    judge.writerMayStopBefore = std::move(stops);
    QuadratureSound::Channels const heard = {puller.Heard(0).data(), puller.Heard(1).data(), 1};
    return QuadratureSound::Hear(heard, size_t(from) * kBlock, size_t(to) * kBlock, judge);
}

// One run of a row: the fault, empty when none.
std::string RunOnce(Row const& row)
{
    Stage stage;
    stage.path = stage.folder.File(row.format == (SF_FORMAT_AIFF | SF_FORMAT_PCM_16)     ? "playing.aiff"
                                   : (row.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? "playing.flac"
                                                                                         : "playing.wav");
    std::vector<unsigned char> const played = SoundBytes(stage.Scratch(), row.format, kRate, 1.0);
    SoundFixtures::WriteBytes(stage.path, played);
    // The blocks play the sound from its first frame: heard frame f is the
    // sound's frame f, whose bytes start at the samples' offset plus f frames.
    std::function<bool(size_t)> stops;
    if (row.inPlace != InPlace::No) {
        size_t const samples = DataOffsetOf(played);
        size_t const from = row.inPlace == InPlace::FromStart ? 0 : samples;
        size_t const frameBytes = 2 * SoundFixtures::ExactBits(row.format) / 8;
        stops = [samples, from, frameBytes](size_t frame) {
            return QuadratureSound::WriterMayStopBefore(samples + frame * frameBytes, from);
        };
    }
    if (row.before && !row.before(stage))
        return "the writer could not open the file";
    if (_QX_newProviderWithSound(stage.path.c_str(), &stage.provider) != 0 || !WaitState(stage.provider, 2))
        return "the sound did not load";
    unsigned int const guarded = QVProviderFileWatch::Shared().GuardedCount();
    if (row.lease == Lease::Refused && guarded != 0)
        return "leased while a writer held the file open";
    if ((row.lease == Lease::Granted || row.lease == Lease::GrantedAgain) && guarded != 1)
        return "not leased";
    int sequence = 0;
    int* ids = nullptr;
    int count = 0;
    if (_QX_newDocument("WrittenOver", &stage.document) != 0 ||
        _QX_createSequenceWithProvider(stage.document, "", static_cast<unsigned int>(stage.provider), &sequence) != 0 ||
        _QX_getAttachedPlayers(stage.document, sequence, &ids, &count) != 0 || count != 1)
        return "no player";
    int const player = ids[0];
    if (_QX_audioPrepareResources(stage.document, 2, kBlock, kRate) != 0 ||
        _QX_setObjectParameter(stage.document, player, "playable", "play", 0, 1.0, 0.0) != 0)
        return "no play";

    std::string fault;
    {
        Puller puller(stage.document, kBlocksBefore);
        puller.WaitPulled();
        // Blocks are pulled while the file is written.
        stage.writing = [&puller] { puller.Allow(kBlocksDuring); };
        stage.pull = [&puller](unsigned int more) {
            puller.Allow(more);
            puller.WaitPulled();
        };
        if (!row.change(stage))
            fault = "the change could not be made";
        stage.Writing();
        if (fault.empty() && row.repair) {
            puller.WaitPulled();
            if (!row.repair(stage))
                fault = "the repair could not be made";
        }
        if (fault.empty() && row.end == End::Sounding && !WaitState(stage.provider, 2))
            fault = "the sound was not loaded again";
        // The blocks after it play under the lease again.
        if (fault.empty() && row.lease == Lease::GrantedAgain && !WaitGuarded(1))
            fault = "not leased again after the writer closed the file";
        puller.WaitPulled();
        puller.Allow(kBlocksAfter);
        puller.WaitPulled();
        puller.Stop();
        if (fault.empty() && puller.Failed())
            fault = "a pull failed";
        if (fault.empty()) {
            QuadratureSound::Heard const heard = Check(puller, kBlocksBefore - 1, puller.Pulled(), stops);
            if (fault.empty())
                fault = heard.fault;
            if (fault.empty() && row.end == End::Sounding && std::fabs(heard.endGain - 1.0) > 0.05)
                fault = "the last block plays the sound times " + std::to_string(heard.endGain);
            // Silence is heard only with the notice: the sound unusable.
            if (fault.empty() && std::fabs(heard.endGain) < 0.05 && !WaitState(stage.provider, -1))
                fault = "silent without the notice";
        }
    }
    _QX_audioReleaseResources(stage.document);
    _QX_closeDocument(stage.document);
    _QX_purgeUnusedSounds();
    return fault;
}

int Runs()
{
    char const* const text = std::getenv("ORVEL_WRITTEN_OVER_RUNS");
    int const runs = text != nullptr ? std::atoi(text) : 0;
    return runs > 0 ? runs : kRuns;
}

class QVUProcsSoundWrittenOver : public ::testing::TestWithParam<size_t>
{};

TEST_P(QVUProcsSoundWrittenOver, WhatIsHeardIsTheSoundTheFileHeldOrHoldsNeverNoiseOrAJump)
{
    Row const row = Rows()[GetParam()];
    SCOPED_TRACE(row.label);
    int const runs = Runs();
    int failed = 0;
    std::string first;
    for (int run = 0; run < runs; ++run) {
        std::string const fault = RunOnce(row);
        if (!fault.empty() && failed++ == 0)
            first = fault;
    }
    EXPECT_EQ(failed, 0) << "of " << runs << " runs; the first: " << first;
}

INSTANTIATE_TEST_SUITE_P(Rows, QVUProcsSoundWrittenOver, ::testing::Range<size_t>(0, Rows().size()));

// A writer that passes a block in the middle of its read, made certain: one
// page of the played file's mapping is closed to reads, and the read that
// meets it (on the host's thread, inside a block) makes the change from the
// fault's handler, opens the page again and goes on reading. The frames it
// read before the page are the old ones; those after, the file as changed.
// What is heard must still be the sound the file held or holds, or silence.
namespace midread {

enum class Change {
    // The new samples written over the old ones in place, from the first
    // sample to the end (the header left as it was).
    WriteOver,
    // The file cut, then its header written again as it was: the pages
    // after it read as the file no longer holds them.
    CutToHeader,
};

// What the fault's handler reads: plain data, set before the page closes.
struct Plan {
    unsigned char* page = nullptr;  // the closed page in the mapping
    size_t pageBytes = 0;
    int descriptor = -1;  // the played file, open for writing
    unsigned char const* bytes = nullptr;
    size_t from = 0;  // WriteOver: the bytes [from, size) written at from
    size_t size = 0;  // CutToHeader: the header's size
    Change change = Change::WriteOver;
    std::atomic<pid_t> changedOn{0};  // the thread that met the page
    struct sigaction before = {};
};

Plan sPlan;

void OnClosedPage(int signal, siginfo_t* info, void* context)
{
    auto* const address = static_cast<unsigned char*>(info->si_addr);
    if (address < sPlan.page || address >= sPlan.page + sPlan.pageBytes || sPlan.changedOn.load() != 0) {
        // Not this test's: the fault goes to the handler before it.
        ::sigaction(SIGSEGV, &sPlan.before, nullptr);
        (void)signal;
        (void)context;
        return;
    }
    if (sPlan.change == Change::WriteOver) {
        ssize_t const wrote = ::pwrite(sPlan.descriptor, sPlan.bytes + sPlan.from, sPlan.size - sPlan.from,
                                       static_cast<off_t>(sPlan.from));
        (void)wrote;
    } else {
        int const cut = ::ftruncate(sPlan.descriptor, 0);
        ssize_t const wrote = ::pwrite(sPlan.descriptor, sPlan.bytes, sPlan.size, 0);
        (void)cut;
        (void)wrote;
    }
    sPlan.changedOn.store(static_cast<pid_t>(::syscall(SYS_gettid)));
    ::mprotect(sPlan.page, sPlan.pageBytes, PROT_READ);
}

// The address at which the process maps byte `offset` of the file `path`
// (its first mapping that holds it), null when none does.
unsigned char* MappedAt(std::string const& path, size_t offset)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return nullptr;
    FILE* const maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return nullptr;
    unsigned char* found = nullptr;
    char line[PATH_MAX + 256];
    while (found == nullptr && std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long start = 0;
        unsigned long end = 0;
        unsigned long long fileOffset = 0;
        char file[PATH_MAX] = {};
        if (std::sscanf(line, "%lx-%lx %*s %llx %*s %*s %4095s", &start, &end, &fileOffset, file) == 4 &&
            std::string(file) == resolved && offset >= fileOffset && offset - fileOffset < end - start)
            found = reinterpret_cast<unsigned char*>(start + (offset - fileOffset));
    }
    std::fclose(maps);
    return found;
}

// Where the samples of a WAV or AIFF file's bytes start; 0 when unknown.
size_t SamplesAt(std::vector<unsigned char> const& bytes)
{
    size_t const wav = DataOffsetOf(bytes);
    if (wav != 0)
        return wav;
    for (size_t at = 12; at + 16 <= bytes.size(); ++at)
        if (std::memcmp(&bytes[at], "SSND", 4) == 0)
            return at + 16;
    return 0;
}

struct Case {
    char const* label;
    int format;
    double rate;  // of the played file
    Change change;
};

// Blocks of 2048 frames: the first block's read crosses the second page of
// the samples whatever their layout, and it is read whole (nothing kept of
// a block before it).
constexpr unsigned int kLongBlock = 2048;
constexpr unsigned int kLongBlocks = 12;

std::string RunCase(Case const& kase)
{
    Stage stage;
    bool const aiff = (kase.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
    stage.path = stage.folder.File(aiff ? "playing.aiff" : "playing.wav");
    // A second of sound, twice what the blocks play.
    std::vector<unsigned char> const played = SoundBytes(stage.Scratch(), kase.format, kase.rate, 1.0, 0.25);
    std::vector<unsigned char> const changed = SoundBytes(stage.Scratch(), kase.format, kase.rate, -1.0, 0.25);
    size_t const samples = SamplesAt(played);
    if (samples == 0 || changed.size() != played.size() || SamplesAt(changed) != samples)
        return "no sound to play";
    SoundFixtures::WriteBytes(stage.path, played);
    if (_QX_newProviderWithSound(stage.path.c_str(), &stage.provider) != 0 || !WaitState(stage.provider, 2))
        return "the sound did not load";
    int sequence = 0;
    int* ids = nullptr;
    int count = 0;
    if (_QX_newDocument("ChangedMidRead", &stage.document) != 0 ||
        _QX_createSequenceWithProvider(stage.document, "", static_cast<unsigned int>(stage.provider), &sequence) != 0 ||
        _QX_getAttachedPlayers(stage.document, sequence, &ids, &count) != 0 || count != 1)
        return "no player";
    if (_QX_audioPrepareResources(stage.document, 2, kLongBlock, kRate) != 0 ||
        _QX_setObjectParameter(stage.document, ids[0], "playable", "play", 0, 1.0, 0.0) != 0)
        return "no play";
    // Opened before the page closes: a lease on the file is broken now, not
    // from the handler.
    int const descriptor = ::open(stage.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return "the file could not be opened for writing";
    size_t const pageBytes = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    size_t const pageAt = (samples / pageBytes + 1) * pageBytes;
    unsigned char* const page = MappedAt(stage.path, pageAt);
    std::string fault;
    if (page == nullptr) {
        fault = "the sound is not mapped";
    } else {
        sPlan.page = page;
        sPlan.pageBytes = pageBytes;
        sPlan.descriptor = descriptor;
        sPlan.bytes = kase.change == Change::WriteOver ? changed.data() : played.data();
        sPlan.from = samples;
        sPlan.size = kase.change == Change::WriteOver ? changed.size() : samples;
        sPlan.change = kase.change;
        sPlan.changedOn.store(0);
        struct sigaction handler = {};
        handler.sa_sigaction = OnClosedPage;
        handler.sa_flags = SA_SIGINFO;
        sigemptyset(&handler.sa_mask);
        ::sigaction(SIGSEGV, &handler, &sPlan.before);
        ::mprotect(page, pageBytes, PROT_NONE);
        {
            Puller puller(stage.document, kLongBlocks, kLongBlock);
            puller.WaitPulled();
            puller.Stop();
            if (puller.Failed()) {
                fault = "a pull failed";
            } else if (sPlan.changedOn.load() != puller.ThreadId()) {
                fault = "the page was met off the host's thread";
            } else {
                QuadratureSound::Judge judge;
                judge.rate = kRate;
                judge.amplitude = kAmplitude;
                judge.frameTolerance = kFrameTolerance;
                judge.gainStepMax = kGainStepMax;
                judge.block = kLongBlock;
                QuadratureSound::Channels const heard = {puller.Heard(0).data(), puller.Heard(1).data(), 1};
                // The phase is taken from the last block that sounds (the
                // sound whole at last, where it was not cut), and carried
                // back to the first frame.
                size_t reference = 0;
                for (size_t b = 0; b < kLongBlocks; ++b)
                    for (size_t f = b * kLongBlock; f < (b + 1) * kLongBlock && reference != b * kLongBlock; ++f)
                        if (heard.Left(f) != 0.0f || heard.Right(f) != 0.0f)
                            reference = b * kLongBlock;
                QuadratureSound::Heard const result =
                    QuadratureSound::Hear(heard, reference, size_t(kLongBlocks) * kLongBlock, judge, 0);
                fault = result.fault;
                if (fault.empty() && std::fabs(result.endGain) < 0.05 && !WaitState(stage.provider, -1))
                    fault = "silent without the notice";
            }
        }
        ::mprotect(page, pageBytes, PROT_READ);
        ::sigaction(SIGSEGV, &sPlan.before, nullptr);
    }
    ::close(descriptor);
    _QX_audioReleaseResources(stage.document);
    _QX_closeDocument(stage.document);
    _QX_purgeUnusedSounds();
    return fault;
}

void PrintTo(Case const& kase, std::ostream* out) { *out << kase.label; }

class QVUProcsSoundChangedMidRead : public ::testing::TestWithParam<Case>
{};

TEST_P(QVUProcsSoundChangedMidRead, ABlockNeverPlaysTheOldSamplesIntoTheNewOnes)
{
    Case const kase = GetParam();
    SCOPED_TRACE(kase.label);
    EXPECT_EQ(RunCase(kase), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVUProcsSoundChangedMidRead,
    ::testing::Values(Case{"16-bit, written over in place", kWav16, kRate, Change::WriteOver},
                      Case{"float, written over in place", kWavFloat, kRate, Change::WriteOver},
                      Case{"24-bit, written over in place", kWav24, kRate, Change::WriteOver},
                      Case{"16-bit at 44.1 kHz (resampled), written over in place", kWav16, 44100.0, Change::WriteOver},
                      Case{"16-bit at 384 kHz (resampled from a wide stretch, a channel at a time), written over "
                           "in place",
                           kWav16, 384000.0, Change::WriteOver},
                      Case{"AIFF, cut to its header", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kRate, Change::CutToHeader},
                      Case{"16-bit, cut to its header", kWav16, kRate, Change::CutToHeader}));

}  // namespace midread

// A playing sound read again, again and again, as a file of another
// channel count, rate and sample format (mapped and decoded), by every door
// that describes its provider anew, while the host's thread pulls blocks
// without a pause: each door rewrites the description on this thread while
// blocks read the sound. No block reads a description half written (the
// thread sanitizer sees a block reading what this thread writes without a
// hand-over), and every block holds samples within the sounds' level.
struct SoundKind {
    char const* name;
    int format;
    double rate;
    int channels;
};

SoundKind const kKinds[] = {{"a.wav", kWav16, kRate, 2},
                            {"b.wav", kWavFloat, 44100.0, 1},
                            {"c.wav", kWav24, 96000.0, 2},
                            {"d.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050.0, 1}};

std::vector<unsigned char> KindBytes(Stage const& stage, SoundKind const& kind)
{
    return SoundBytes(stage.Scratch(), kind.format, kind.rate, 1.0, 0.25, kind.channels);
}

struct ReadAgainDoor {
    char const* label;
    // Makes the provider read kKinds[i % 4] (files: one file of each kind).
    std::function<bool(Stage&, std::vector<std::string> const& files, int i)> readAgain;
};

std::vector<ReadAgainDoor> ReadAgainDoors()
{
    return {
        {"Replace Sound with another file",
         [](Stage& stage, std::vector<std::string> const& files, int i) {
             return stage.ReplaceSound(files[static_cast<size_t>(i) % files.size()]) == 0;
         }},
        {"the file written over, then Replace Sound with the same path",
         [](Stage& stage, std::vector<std::string> const& files, int i) {
             stage.path = stage.folder.File("same.wav");
             // WAVs only: the name keeps its extension.
             std::string const& with = files[static_cast<size_t>(i) % 3];
             SoundFixtures::WriteBytes(stage.path, SoundFixtures::ReadBytes(with));
             return stage.ReplaceSound(stage.path) == 0;
         }},
        {"lost, then found in another format by Retrieve Lost Sounds",
         [](Stage& stage, std::vector<std::string> const& files, int i) {
             std::string const& with = files[static_cast<size_t>(i) % files.size()];
             std::string const name = "lost" + std::to_string(i) + with.substr(with.rfind('.'));
             std::string const found = stage.folder.File("found" + std::to_string(i));
             if (stage.ReplaceSound(stage.folder.File(name)) == 0 || ::mkdir(found.c_str(), 0755) != 0)
                 return false;
             SoundFixtures::WriteBytes(found + "/" + name, SoundFixtures::ReadBytes(with));
             QVGandlerParam param;
             param.WithOptionAsAKFilePath("BasePath", SoundFixtures::EnginePath(found));
             return QVGandler::sShared.DoCmd_ApplicationRetrieveLostSounds(param, false) == 0;
         }},
    };
}

class QVUProcsSoundReadAgainWhilePulled : public ::testing::TestWithParam<size_t>
{};

TEST_P(QVUProcsSoundReadAgainWhilePulled, NoBlockReadsAHalfWrittenDescription)
{
#if defined(__SANITIZE_THREAD__)
    constexpr int kReadings = 12;
#else
    constexpr int kReadings = 60;
#endif
    constexpr unsigned int kBlocksBetween = 8;
    ReadAgainDoor const door = ReadAgainDoors()[GetParam()];
    SCOPED_TRACE(door.label);
    Stage stage;
    std::vector<std::string> files;
    for (SoundKind const& kind : kKinds) {
        files.push_back(stage.folder.File(kind.name));
        SoundFixtures::WriteBytes(files.back(), KindBytes(stage, kind));
    }
    stage.path = files[0];
    ASSERT_EQ(_QX_newProviderWithSound(stage.path.c_str(), &stage.provider), 0);
    ASSERT_TRUE(WaitState(stage.provider, 2));
    int sequence = 0;
    int* ids = nullptr;
    int count = 0;
    ASSERT_EQ(_QX_newDocument("ReadAgain", &stage.document), 0);
    ASSERT_EQ(_QX_createSequenceWithProvider(stage.document, "", static_cast<unsigned int>(stage.provider), &sequence),
              0);
    ASSERT_EQ(_QX_getAttachedPlayers(stage.document, sequence, &ids, &count), 0);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(_QX_audioPrepareResources(stage.document, 2, kBlock, kRate), 0);
    ASSERT_EQ(_QX_setObjectParameter(stage.document, ids[0], "playable", "play", 0, 1.0, 0.0), 0);
    ASSERT_EQ(_QX_setObjectParameter(stage.document, ids[0], "playable", "loop", 0, 1.0, 0.0), 0);

    std::atomic<bool> stop{false};
    std::atomic<unsigned int> pulled{0};
    std::atomic<bool> failed{false};
    float loudest = 0.0f;  // the host's, read once it ended
    std::thread host([&] {
        std::vector<float> heard[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
        float* channels[2] = {heard[0].data(), heard[1].data()};
        while (!stop.load()) {
            if (_QX_audioCopyNextBuffer32(stage.document, channels, nullptr, 2, kBlock) != 0)
                failed = true;
            for (std::vector<float> const& channel : heard)
                for (float sample : channel)
                    if (!(std::fabs(sample) <= loudest))
                        loudest = std::isfinite(sample) ? std::fabs(sample) : 1e9f;
            pulled.fetch_add(1);
        }
    });
    int refused = 0;
    bool loaded = true;
    for (int i = 1; i <= kReadings && loaded; ++i) {
        if (!door.readAgain(stage, files, i))
            ++refused;
        loaded = WaitState(stage.provider, 2);
        // Blocks read the sound as it now is before it is read again.
        unsigned int const from = pulled.load();
        while (pulled.load() < from + kBlocksBetween && !failed.load())
            std::this_thread::yield();
    }
    stop = true;
    host.join();
    _QX_audioReleaseResources(stage.document);
    _QX_closeDocument(stage.document);
    _QX_purgeUnusedSounds();
    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(loaded) << "a sound read again did not load";
    EXPECT_FALSE(failed.load()) << "a pull failed";
    // The sounds' level, a crossfade between two of them included.
    EXPECT_LE(loudest, 0.75f);
}

INSTANTIATE_TEST_SUITE_P(Doors, QVUProcsSoundReadAgainWhilePulled,
                         ::testing::Range<size_t>(0, ReadAgainDoors().size()));

}  // namespace
