/*
 * Runs the UDP sender and receiver over real loopback sockets and checks both the traffic and the
 * exact log lines. A datagram sent by a peer reaches the receiver's thread, passes through the
 * handler to the fixture's Interpret, and is echoed by the sender to the configured port, where a
 * peer reads it. The test thread and the receiver's thread share the recorded packets under a
 * mutex, and tests wait on a condition variable for a packet count. Ports come from leases, and
 * the handler has to be terminated before the fixture's members go away.
 */
#include "tests/support/LogCapture.h"
#include "control/osc/QVOscGandler.h"
#include "tests/control/osc/QVOscTestPeer.h"
#include "tests/support/UdpPortLease.h"
#include "control/osc/QVOscUdpReceiver.h"
#include "control/osc/QVOscUdpSender.h"
#include "engine/preferences/QVPrefs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using osctest::Message;
using osctest::UdpPeer;

namespace {

// Matches whole lines, trailing newline included, so expected texts must end in "\n".
int CountLines(LogCapture const& log, std::string const& line)
{
    std::vector<std::string> lines = log.Lines();
    return int(std::count(lines.begin(), lines.end(), line));
}

bool HasLineStartingWith(LogCapture const& log, std::string const& prefix)
{
    for (std::string const& line : log.Lines())
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

std::string ListeningLine(uint32_t port)
{
    return "# OSC: Receiver listening on port [" + std::to_string(port) + "].\n";
}

// A handler with the UDP transports, whose interpreter records every packet
// and echoes it back through the sender, as replies go.
class QVOscTransport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture never deletes these two: the handler takes them over, and Terminate deletes
        // the receiver.
        mGandler.SetQVLibExtendedFunctions(new QVOscUdpSender(), new QVOscUdpReceiver());
        mGandler.SetPacketInterpreter(&QVOscTransport::Interpret, this);
        mPrefs.SetupDefaults();
    }

    // Must run before the members are destroyed. The mutex, condition variable and packet list are
    // declared after the handler and so die before it, while a receiver thread still running would
    // use them in Interpret.
    void TearDown() override { mGandler.Terminate(); }

    static bool Interpret(void* self, char const* data, int size)
    {
        auto* test = static_cast<QVOscTransport*>(self);
        // Sleeps before taking the lock, so a slow interpreter does not block a test that is
        // reading the packets.
        if (test->mInterpretDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(test->mInterpretDelayMs));
        // The echo goes out before the packet is recorded. A peer may therefore hold the reply
        // while mPackets still lacks the entry, which is why tests call WaitForPackets before
        // reading the list. With no sender connected the send fails, but the packet is recorded
        // all the same.
        bool sent = test->mGandler.GetSender()->SendPacket(data, size);
        std::lock_guard<std::mutex> lock(test->mMutex);
        test->mPackets.emplace_back(data, size_t(size));
        test->mPacketArrived.notify_all();
        return sent;
    }

    // Waits (bounded) until count packets were interpreted.
    bool WaitForPackets(size_t count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // The count is the total since the fixture was built, as the list is never emptied; a test
        // wanting new packets adds to the current size.
        return mPacketArrived.wait_for(lock, std::chrono::seconds(10), [&] { return mPackets.size() >= count; });
    }

    std::vector<std::string> Packets()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPackets;
    }

    void ListenOn(uint32_t port)
    {
        mPrefs.SetOscReceiveEnabled(true);
        mPrefs.SetOscReceiveOnPort(port);
        // Without force, a side whose settings did not change is left running, so ListenOn and
        // ReplyTo can be called one after the other without restarting each other's transport.
        mGandler.ReconnectWithPrefs(mPrefs, false);
    }

    void ReplyTo(uint32_t port)
    {
        mPrefs.SetOscSendEnabled(true);
        mPrefs.SetOscSendToHostName("127.0.0.1");
        mPrefs.SetOscSendToHostPort(port);
        mGandler.ReconnectWithPrefs(mPrefs, false);
    }

    UdpPortLeases mPorts;  // held until the receiver has stopped
    LogCapture mLog;
    QVOscGandler mGandler;
    QVPrefs mPrefs;
    // Written by the test thread and read on the receiver's thread, hence atomic.
    std::atomic<int> mInterpretDelayMs{0};
    std::mutex mMutex;
    std::condition_variable mPacketArrived;
    std::vector<std::string> mPackets;
};

}  // namespace

// The base transports refuse to connect, listen or send, even when forced with both preferences
// on. The default receiver still hands packets to its linked handler, which takes a well-framed
// one and turns down size 0 or a null pointer.
TEST(QVOscDefaults, DoNothingUntilTheTransportsAreInstalled)
{
    QVOscSenderLibext sender;
    EXPECT_FALSE(sender.Connect("127.0.0.1", 5432, true));
    EXPECT_FALSE(sender.IsConnected());
    EXPECT_FALSE(sender.SendPacket("/a\0\0", 4));

    QVOscReceiverLibext receiver;
    EXPECT_FALSE(receiver.StartListening(5432, true));
    EXPECT_FALSE(receiver.IsListening());
    EXPECT_FALSE(receiver.HandleReceivedOscPacket("/a\0\0", 4)) << "no handler linked";

    QVOscGandler gandler;
    QVPrefs prefs;
    prefs.SetupDefaults();
    prefs.SetOscSendEnabled(true);
    prefs.SetOscReceiveEnabled(true);
    gandler.ReconnectWithPrefs(prefs, true);
    EXPECT_FALSE(gandler.IsSenderConnected());
    EXPECT_FALSE(gandler.IsReceiverListening());
    QVOscReceiverLibext* linked = gandler.GetReceiver();
    EXPECT_EQ(linked->GetOscGandler(), &gandler);
    EXPECT_TRUE(linked->HandleReceivedOscPacket("/a\0\0", 4));
    EXPECT_FALSE(linked->HandleReceivedOscPacket("/a\0\0", 0));
    EXPECT_FALSE(linked->HandleReceivedOscPacket(nullptr, 4));
}

TEST_F(QVOscTransport, ReceivesOnItsThreadAndRepliesThroughTheSender)
{
    UdpPeer peer;
    uint32_t const port = uint32_t(mPorts.Take());
    ListenOn(port);
    ReplyTo(peer.Port());
    ASSERT_TRUE(mGandler.IsReceiverListening());
    ASSERT_TRUE(mGandler.IsSenderConnected());
    EXPECT_EQ(CountLines(mLog, ListeningLine(port)), 1);
    EXPECT_EQ(CountLines(mLog, "# OSC: Sender ready on [127.0.0.1]:[" + std::to_string(peer.Port()) + "].\n"), 1);

    std::string const first = Message("/quorvex/seq").Int(1).String("play").Bytes();
    // The bundle is 76 bytes: 16 of header, then 4 + 32 for the first message and 4 + 20 for the
    // second. It must come back and be recorded as one packet, not split into its messages.
    std::string const second = osctest::Bundle({first, Message("/quorvex").Float(0.25f).Bytes()});
    ASSERT_TRUE(peer.SendTo(port, first));
    EXPECT_EQ(peer.Receive(), first);
    ASSERT_TRUE(peer.SendTo(port, second));
    EXPECT_EQ(peer.Receive(), second);
    ASSERT_TRUE(WaitForPackets(2));
    EXPECT_EQ(Packets(), (std::vector<std::string>{first, second}));
}

TEST_F(QVOscTransport, ReconnectsWhenThePortsChange)
{
    UdpPeer firstPeer;
    UdpPeer secondPeer;
    uint32_t const firstPort = uint32_t(mPorts.Take());
    ListenOn(firstPort);
    ReplyTo(firstPeer.Port());

    // Same ports without force: nothing restarts and nothing is logged.
    size_t const linesBefore = mLog.Lines().size();
    mGandler.ReconnectWithPrefs(mPrefs, false);
    EXPECT_EQ(mLog.Lines().size(), linesBefore);

    uint32_t const secondPort = uint32_t(mPorts.Take());
    ASSERT_NE(secondPort, firstPort);
    ListenOn(secondPort);
    ReplyTo(secondPeer.Port());
    EXPECT_EQ(CountLines(mLog, ListeningLine(secondPort)), 1);

    // The first port was released: another socket can take it.
    {
        // The inner scope closes this socket again before the test goes on.
        QVOscUdpReceiver other;  // released quietly when it goes
        EXPECT_TRUE(other.StartListening(firstPort, false));
    }

    std::string const packet = Message("/moved").Int(2).Bytes();
    // Sent from the first peer on purpose: the echo has to follow the preferences, not the
    // datagram's source address.
    ASSERT_TRUE(firstPeer.SendTo(secondPort, packet));
    EXPECT_EQ(secondPeer.Receive(), packet) << "the reply goes to the new destination";
    // The second peer already has the echo, so a short wait is enough to show that nothing came
    // here.
    EXPECT_EQ(firstPeer.Receive(200), "");

    // Forcing re-sends the ready line; the receiver is never forced.
    mGandler.ReconnectWithPrefs(mPrefs, true);
    std::string const ready = "# OSC: Sender ready on [127.0.0.1]:[" + std::to_string(secondPeer.Port()) + "].\n";
    // One line comes from ReplyTo with the second peer and one from the forced call; the first
    // peer's line names another port and is not counted.
    EXPECT_EQ(CountLines(mLog, ready), 2);
    EXPECT_EQ(CountLines(mLog, ListeningLine(secondPort)), 1);

    // Switched off in the preferences: both stop, even with force.
    mPrefs.SetOscSendEnabled(false);
    mPrefs.SetOscReceiveEnabled(false);
    mGandler.ReconnectWithPrefs(mPrefs, true);
    EXPECT_FALSE(mGandler.IsSenderConnected());
    EXPECT_FALSE(mGandler.IsReceiverListening());
    // The log was never cleared, so a count of 1 also shows that the earlier moves to new ports
    // logged no disconnection.
    EXPECT_EQ(CountLines(mLog, "# OSC: Sender disconnected.\n"), 1);
    EXPECT_EQ(CountLines(mLog, "# OSC: Receiver disconnected.\n"), 1);
}

TEST_F(QVOscTransport, ReceiverPortsOutOfRangeOrTakenLeaveItNotListening)
{
    QVOscUdpReceiver& receiver = static_cast<QVOscUdpReceiver&>(*mGandler.GetReceiver());
    // 70000 does not fit 16 bits and would become 4464 if simply narrowed, so it has to be refused
    // as a number. Each round starts from a listening receiver, to show that a bad port also stops
    // what was running.
    for (uint32_t badPort : {0u, 70000u}) {
        uint32_t const port = uint32_t(mPorts.Take());
        ASSERT_TRUE(receiver.StartListening(port, false));
        mLog.Clear();
        EXPECT_FALSE(receiver.StartListening(badPort, false)) << badPort;
        EXPECT_FALSE(receiver.IsListening()) << badPort;
        EXPECT_EQ(mLog.Lines(), std::vector<std::string>{"# OSC: Receiver disconnected.\n"}) << badPort;
    }

    UdpPeer holder;
    mLog.Clear();
    // The peer's socket already holds this port. The receiver was stopped before the call, so the
    // error is the only line, with no disconnection ahead of it.
    EXPECT_FALSE(receiver.StartListening(holder.Port(), false));
    EXPECT_FALSE(receiver.IsListening());
    EXPECT_EQ(mLog.Lines(), std::vector<std::string>{"# OSC Error: Receiver CAN'T listening on port [" +
                                                     std::to_string(holder.Port()) + "].\n"});

    // Same port: unchanged without force, restarted with it.
    uint32_t const port = uint32_t(mPorts.Take());
    ASSERT_TRUE(receiver.StartListening(port, false));
    EXPECT_TRUE(receiver.StartListening(port, false));
    EXPECT_EQ(CountLines(mLog, ListeningLine(port)), 1);
    EXPECT_TRUE(receiver.StartListening(port, true));
    EXPECT_EQ(CountLines(mLog, ListeningLine(port)), 2);
    UdpPeer peer;
    ASSERT_TRUE(peer.SendTo(port, Message("/again").Bytes()));
    // No sender is connected here; Interpret records the packet although its echo fails.
    EXPECT_TRUE(WaitForPackets(1)) << "the restarted thread receives";
}

TEST_F(QVOscTransport, SenderConnectsOnlyToAUsableDestination)
{
    QVOscSenderLibext& sender = *mGandler.GetSender();
    std::string const packet = Message("/a").Bytes();
    EXPECT_FALSE(sender.SendPacket(packet.data(), int(packet.size()))) << "not connected";

    UdpPeer peer;
    struct Case {
        char const* host;
        uint32_t port;
    } const unusable[] = {{"", 5432}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}};
    // Every case begins connected, so a refused destination must also drop the old one and log
    // exactly one disconnection.
    for (Case const& c : unusable) {
        ASSERT_TRUE(sender.Connect("127.0.0.1", peer.Port(), false));
        mLog.Clear();
        EXPECT_FALSE(sender.Connect(c.host, c.port, false)) << c.host << ":" << c.port;
        EXPECT_FALSE(sender.IsConnected());
        EXPECT_EQ(mLog.Lines(), std::vector<std::string>{"# OSC: Sender disconnected.\n"});
    }
    EXPECT_FALSE(sender.SendPacket(packet.data(), int(packet.size())));
    EXPECT_EQ(peer.Receive(100), "") << "nothing was sent while disconnected";

    ASSERT_TRUE(sender.Connect("localhost", peer.Port(), false));
    mLog.Clear();
    // Connecting again to the same destination without force succeeds and logs nothing.
    EXPECT_TRUE(sender.Connect("localhost", peer.Port(), false));
    EXPECT_TRUE(mLog.Lines().empty());
    EXPECT_TRUE(sender.SendPacket(packet.data(), int(packet.size())));
    EXPECT_EQ(peer.Receive(), packet);

    // The .invalid domain is reserved and never resolves, so Connect accepts the name and the
    // failure shows only when a packet is sent.
    ASSERT_TRUE(sender.Connect("no-such-host.invalid", peer.Port(), false)) << "no lookup on connect";
    EXPECT_FALSE(sender.SendPacket(packet.data(), int(packet.size())));
}

TEST_F(QVOscTransport, DropsMalformedAndOversizedDatagramsAndGoesOn)
{
    UdpPeer peer;
    uint32_t const port = uint32_t(mPorts.Take());
    ListenOn(port);

    std::string const garbage("hello", 5);
    // 20016 bytes in all: 8 for the address, 4 for the tags, 4 for the blob size and 20000 of
    // data. That is a multiple of 4, so it is dropped for its size and not for its framing.
    std::string const oversized = Message("/big").Blob(std::string(20000, 'x')).Bytes();
    std::string const good = Message("/after").Int(7).Bytes();
    ASSERT_TRUE(peer.SendTo(port, garbage));
    ASSERT_TRUE(peer.SendTo(port, oversized));
    // Sixteen zeros pass the multiple-of-4 check but begin neither like a message nor like a
    // bundle.
    ASSERT_TRUE(peer.SendTo(port, std::string(16, '\0')));
    ASSERT_TRUE(peer.SendTo(port, good));
    // The good packet is sent last and the datagrams are taken in order, so once it is recorded
    // the three before it have been dealt with and their log lines can be checked.
    ASSERT_TRUE(WaitForPackets(1));
    EXPECT_EQ(Packets(), std::vector<std::string>{good});
    EXPECT_TRUE(mGandler.IsReceiverListening());

    EXPECT_EQ(CountLines(mLog, "# OSC Error: Dropped a malformed packet of 5 bytes (size not a multiple of 4).\n"), 1);
    EXPECT_TRUE(
        HasLineStartingWith(mLog, "# OSC Error: Dropped a datagram of " + std::to_string(oversized.size()) + " bytes"));
    EXPECT_EQ(
        CountLines(mLog, "# OSC Error: Dropped a malformed packet of 16 bytes (neither a message nor a bundle).\n"), 1);
}

TEST_F(QVOscTransport, StopsPromptlyWhileDatagramsKeepArriving)
{
    UdpPeer peer;
    std::atomic<bool> flooding{true};
    std::atomic<uint32_t> target{0};
    // Sends without pause once a port is set; while the target is 0 it only yields.
    std::thread flood([&] {
        std::string const packet = Message("/flood").Int(1).Bytes();
        while (flooding.load())
            if (uint32_t port = target.load())
                peer.SendTo(port, packet);
            else
                std::this_thread::yield();
    });

    // At 1 ms per packet the receiver falls behind the flood, so datagrams are still queued when
    // it is told to stop.
    mInterpretDelayMs = 1;
    for (int round = 0; round < 5; ++round) {
        uint32_t const port = uint32_t(mPorts.Take());
        ListenOn(port);
        ASSERT_TRUE(mGandler.IsReceiverListening());
        size_t const before = Packets().size();
        target = port;
        // Three more packets than before prove that the new receiver is in full flow when
        // Disconnect is called.
        ASSERT_TRUE(WaitForPackets(before + 3));
        mGandler.Disconnect();
        EXPECT_FALSE(mGandler.IsReceiverListening());
        size_t const afterStop = Packets().size();
        // Twenty times the interpreter's delay, long enough for a thread that was still running to
        // add a packet and change the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(Packets().size(), afterStop) << "nothing is interpreted once stopped";
    }

    // Deleting a listening receiver (Terminate) stops its thread too.
    uint32_t const port = uint32_t(mPorts.Take());
    ListenOn(port);
    target = port;
    ASSERT_TRUE(WaitForPackets(Packets().size() + 1));
    // The flood is still sending at this point. TearDown calls Terminate once more, so a second
    // call has to be harmless.
    mGandler.Terminate();
    EXPECT_FALSE(mGandler.IsReceiverListening());
    flooding = false;
    flood.join();
}
