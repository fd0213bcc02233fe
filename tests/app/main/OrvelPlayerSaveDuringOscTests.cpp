// A value that OSC changes while Ctrl+S writes the document, end to end:
// the built Orvel-Player opens a document of 300 sequences; the test sends
// the volume of the sequence "Strings" over OSC, a new value each message,
// types Ctrl+S, and stops sending as the file is renamed into place (the
// save's last step before the document takes it). The title keeps its
// edited mark unless the file holds the last value, and the next Ctrl+S
// writes it.

#include "engine/objects/QVObjectSequence.h"
#include "tests/app/support/ProgramOscSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace {
namespace saveduringosc {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramHarness::WaitFor;

constexpr int kSequences = 300;

// An OSC string: its bytes, a zero, padded to four bytes.
void AppendOscString(std::string* packet, std::string const& text)
{
    *packet += text;
    packet->append(4 - text.size() % 4, '\0');
}

// "/quorvex" "sequence" ":Strings" "volume" <volume>, as oscsend sends it.
std::string VolumePacket(float volume)
{
    std::string packet;
    AppendOscString(&packet, "/quorvex");
    AppendOscString(&packet, ",sssf");
    AppendOscString(&packet, "sequence");
    AppendOscString(&packet, ":Strings");
    AppendOscString(&packet, "volume");
    uint32_t bits = 0;
    std::memcpy(&bits, &volume, sizeof bits);
    bits = htonl(bits);
    packet.append(reinterpret_cast<char const*>(&bits), sizeof bits);
    return packet;
}

// The inode and change time of a file, which a save's rename changes.
std::pair<ino_t, long long> IdentityOf(fs::path const& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {0, 0};
    return {info.st_ino, static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec};
}

class SaveDuringOscTest : public ProgramOscSession
{
protected:
    // The fixture's "Strings" among 299 more sequences on the same sound.
    void LaunchLargeDocument()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Strings.wav", 2.0);
        ASSERT_NE(sound, nullptr);
        for (int i = 1; i < kSequences; ++i)
            mMix->AddSequence(sound, 1.0, nullptr)->akmSetName(AKString(("S" + std::to_string(i)).c_str()), false);
        QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
        sequence->akmSetName(AKString("Strings"), false);
        ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
        Launch(mDocument, kTitle);
    }

    // The volume of "Strings" in the saved document; NaN while it cannot be
    // read.
    double SavedVolume() const
    {
        double volume = NAN;
        ProgramSessionFiles::TakeSavedObject<QVObjectSequence>(mDocument, [&](QVObjectSequence& sequence) {
            if (sequence.akmGetName() != AKString("Strings"))
                return false;
            volume = sequence.GetUserVolume();
            return true;
        });
        return volume;
    }
};

TEST_F(SaveDuringOscTest, AVolumeSentWhileCtrlSWritesKeepsTheEditedMarkOrIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(LaunchLargeDocument());
    int const out = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(out, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(mOscReceivePort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    auto const before = IdentityOf(mDocument);
    std::atomic<float> last{0.0f};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        // A fader's pace, which the program's OSC thread keeps up with: no
        // message waits in its queue after the save.
        for (int step = 0; !stop.load() && IdentityOf(mDocument) == before; ++step) {
            float const volume = -40.0f + 0.01f * static_cast<float>(step % 4000);
            std::string const packet = VolumePacket(volume);
            sendto(out, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr const*>(&to), sizeof to);
            last.store(volume);
            std::this_thread::sleep_for(1ms);
        }
    });
    bool const marked = WaitNudging([&] { return ShowsEditedMark(true); }, 30s);
    if (marked)
        TypeKeys("ctrl+s");
    bool const renamed = marked && WaitFor([&] { return IdentityOf(mDocument) != before; }, 60s);
    stop.store(true);
    sender.join();
    close(out);
    ASSERT_TRUE(marked) << "the volumes sent over OSC never marked the document: " << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(renamed) << "Ctrl+S wrote nothing: " << ProgramHarness::Tail(mOutput);

    double const sent = last.load();
    auto const heldOrMarked = [&] { return ShowsEditedMark(true) || std::fabs(SavedVolume() - sent) < 1e-4; };
    EXPECT_TRUE(WaitNudging(heldOrMarked, 10s)) << "the title lost its edited mark, yet the file holds "
                                                << SavedVolume() << " dB, not the last value sent (" << sent << " dB)";
    // The next Ctrl+S writes the last value.
    TypeKeys("ctrl+s");
    EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && std::fabs(SavedVolume() - sent) < 1e-4; }, 30s))
        << "the file holds " << SavedVolume() << " dB after the next save, not " << sent << " dB";
    QuitAndCheckNothingIsLeft();
}

}  // namespace saveduringosc
}  // namespace
