// Text crossing OSC: clients write UTF-8, the engine holds Mac Roman. Name
// paths reach sequences whatever characters their names hold (typed ones,
// where characters Mac Roman lacks read "?", and names made from a file's
// name, which keep every character); every value of the objects reached is
// dumped back; log lines name the client's texts in engine text, and a text
// that is not UTF-8 is refused with its own line.

#include "tests/support/LogCapture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/osc/QVOscEngineFixture.h"
#include "control/osc/QVOscGandler.h"
#include "control/osc/QVOscInterpreter.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/text/AKStringEncoding.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace osctest;

namespace {

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());

// The text a person types, as the engine keeps it (characters Mac Roman
// lacks as "?").
AKString Typed(std::string const& utf8)
{
    return AKStringCopyWithEncoding(AKString(utf8), kAKStringEncodingUTF8, kAKStringEncodingMacRoman);
}

// A value as ReplyArguments shows a float32.
std::string Real(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.4g", double(float(value)));
    return text;
}

std::string Flag(bool value) { return Int(value ? 1 : 0); }

std::vector<std::string> SequenceValues(QVObjectSequence const* s)
{
    return {"sequence", Int(IDOf(s)),           "time",   Real(s->GetUserTime()),
            "span",     Real(s->GetUserSpan()), "volume", Real(s->GetUserVolume()),
            "gain",     Real(s->GetUserGain()), "panora", Real(s->GetUserPanora()),
            "mute",     Flag(s->IsUserMute()),  "solo",   Flag(s->IsUserSolo())};
}

std::vector<std::string> PlayerValues(QVObjectPlayable const* p)
{
    return {"player",   Int(IDOf(p)),
            "play",     Flag(p->IsUserPlay()),
            "loop",     Flag(p->IsUserLoop()),
            "time",     Real(p->GetUserTime()),
            "relaTime", Real(p->GetUserRelaTime()),
            "phase",    Real(p->GetUserPhase()),
            "speed",    Real(p->GetUserSpeed()),
            "wow",      Real(p->GetUserSpeedWow()),
            "volume",   Real(p->GetUserVolume()),
            "gain",     Real(p->GetUserGain()),
            "panora",   Real(p->GetUserPanora()),
            "fadio",    Real(p->GetUserFadio()),
            "mute",     Flag(p->IsUserMute()),
            "solo",     Flag(p->IsUserSolo())};
}

std::vector<std::string> TrackValues(QVObjectTrack const* t)
{
    return {"track", Int(IDOf(t)), "volume", Real(t->GetUserTrackVolume()), "gain", Real(t->GetUserTrackGain())};
}

// Packets go through the shared handler's whole road (framing check, then the
// interpreter); replies are kept by the recording sender it owns.
class QVOscTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSender = new RecordingSender();
        mGandler.SetQVLibExtendedFunctions(mSender, nullptr);
    }

    bool Send(std::string const& packet) { return mGandler.HandleReceivedOscPacket(packet.data(), int(packet.size())); }
    std::vector<std::vector<std::string>> Replies() const
    {
        std::vector<std::vector<std::string>> replies;
        for (std::string const& packet : mSender->Packets())
            replies.push_back(ReplyArguments(packet));
        return replies;
    }

    ActiveDocument mDoc;
    QVOscGandler mGandler;
    RecordingSender* mSender = nullptr;
};

// One sequence of the table: how it got its name and the name path text a
// client writes to reach it.
struct NamedSequence {
    char const* label;
    std::string name;  // UTF-8
    bool fromFile;     // named after a sound file "<name>.wav", else typed
    std::string path;  // UTF-8, without the leading ":"
};

}  // namespace

TEST_F(QVOscTextTest, NamePathsInUTF8ReachEverySequenceAndDumpEveryValue)
{
    std::string const beta = "Beta \xE2\x99\xAB \xC5\x81\xC3\xB3"
                             "d\xC5\xBA";  // "Beta ♫ Łódź"
    std::vector<NamedSequence> const table = {
        {"ascii", "Intro", false, "Intro"},
        {"ascii with a backslash", "Left\\Right", false, "Left\\Right"},
        {"latin", "Caf\xC3\xA9", false, "Caf\xC3\xA9"},
        {"typed polish",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         false,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA"},
        {"typed cjk", "\xE9\x9F\xB3", false, "\xE9\x9F\xB3"},
        {"made from a file", beta, true, beta},
        // Typed where the file's characters were lost: reached as a person
        // sees it, while the full name reaches the file's sequence first.
        {"typed, characters lost", beta, false,
         "Beta ? ?\xC3\xB3"
         "d?"},
    };

    SoundFixtures::TempFolder folder;
    std::vector<QVObjectSequence*> sequences;
    std::vector<QVObjectTrack*> tracks;
    std::vector<QVObjectPlayable*> players;
    for (NamedSequence const& row : table) {
        SCOPED_TRACE(row.label);
        QVObjectTrack* track = nullptr;
        QVObjectSequence* sequence = nullptr;
        if (row.fromFile) {
            std::string const file = folder.File(row.name + ".wav");
            // As long as the selections sent below reach (21 s): a selection
            // keeps to its tracks.
            SoundFixtures::SoundRecipe recipe;
            recipe.sampleRate = 8000;
            recipe.frames = 22 * 8000;
            ASSERT_TRUE(SoundFixtures::WriteSoundFile(file, recipe));
            sequence = mDoc.NewSequenceWithSound(AKFilePath(AKEnginePathTextFromSystemText(file)));
            ASSERT_NE(sequence, nullptr);
            EXPECT_EQ(sequence->akmGetName(), AKEnginePathTextFromSystemText(row.name)) << "the name keeps the file's";
            track = sequence->GetFLSubTracks()[0];
        } else {
            sequence = mDoc.NewSequence(Typed(row.name).c_str(), &track);
        }
        ASSERT_NE(sequence, nullptr);
        ASSERT_NE(track, nullptr);
        sequences.push_back(sequence);
        tracks.push_back(track);
        players.push_back(mDoc.NewPlayer(sequence));
        ASSERT_NE(players.back(), nullptr);
    }

    LogCapture log;
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].label);
        std::string const path = ":" + table[i].path;
        std::string const player = path + ":1";
        double const n = double(i + 1);
        // A section of values takes the rest of its message: one message each.
        ASSERT_TRUE(Send(Packet()
                             .BeginBundle()
                             .Msg("sequence", path.c_str(), "volume", -n, "panora", 0.1 * n)
                             .Msg("player", player.c_str(), "speed", 1 + 0.125 * n, "volume", -0.5 * n)
                             .Msg("track", player.c_str(), "volume", -2 * n)
                             .EndBundle()
                             .Bytes()));
        ASSERT_TRUE(Send(Quorvex("selection", path.c_str(), "begin", n, "end", 3 * n)));
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    // Each row's values, set by its own name path, are its own.
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].label);
        double const n = double(i + 1);
        EXPECT_DOUBLE_EQ(sequences[i]->GetUserVolume(), -n);
        EXPECT_DOUBLE_EQ(sequences[i]->GetUserPanora(), 0.1 * n);
        EXPECT_DOUBLE_EQ(sequences[i]->GetUserTime(), 2 * n);
        EXPECT_DOUBLE_EQ(sequences[i]->GetUserSpan(), 2 * n);
        EXPECT_DOUBLE_EQ(players[i]->GetUserSpeed(), 1 + 0.125 * n);
        EXPECT_DOUBLE_EQ(players[i]->GetUserVolume(), -0.5 * n);
        EXPECT_DOUBLE_EQ(tracks[i]->GetUserTrackVolume(), -2 * n);
    }

    // Dumps by name path answer every value of the object named.
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].label);
        mSender->Clear();
        std::string const path = ":" + table[i].path;
        std::string const player = path + ":1";
        ASSERT_TRUE(
            Send(Quorvex("sequence", path.c_str(), "dump", "values", "sequence", path.c_str(), "dump", "subs", "player",
                         player.c_str(), "dump", "values", "track", player.c_str(), "dump", "values")));
        std::vector<std::vector<std::string>> const replies = Replies();
        ASSERT_EQ(replies.size(), 4u);
        EXPECT_EQ(replies[0], SequenceValues(sequences[i]));
        EXPECT_EQ(replies[1],
                  (std::vector<std::string>{"sequence", Int(IDOf(sequences[i])), "subs", Int(IDOf(players[i]))}));
        EXPECT_EQ(replies[2], PlayerValues(players[i]));
        EXPECT_EQ(replies[3], TrackValues(tracks[i]));
    }
    mSender->Clear();
    ASSERT_TRUE(Send(Quorvex("dump")));
    std::vector<std::string> folderReply = {"folder", "#0", "subs"};
    for (QVObjectSequence const* sequence : sequences)
        folderReply.push_back(Int(IDOf(sequence)));
    ASSERT_EQ(Replies().size(), 1u);
    EXPECT_EQ(Replies()[0], folderReply);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(QVOscTextTest, LogLinesNameClientTextsInEngineTextAndRefuseWhatIsNotUTF8)
{
    QVObjectTrack* track = nullptr;
    QVObjectSequence* const intro = mDoc.NewSequence("Intro", &track);
    QVObjectPlayable* const player = mDoc.NewPlayer(intro);
    ASSERT_NE(player, nullptr);
    int const id = IDOf(player);
    struct Case {
        char const* what;
        std::string packet;
        int status;
        std::vector<std::string> lines;  // in engine text
    };
    std::vector<Case> const cases = {
        {"unknown name",
         Quorvex("sequence", ":\xC3\x9Cnknown", "volume", -1.0),
         -1985,
         {"OSC No object of needed type at ID[:\x86nknown]"}},
        {"unknown key", Quorvex("player", id, "volum\xC3\xA9", -1.0), -1990, {"OSC Unexpected argument <volum\x8E>"}},
        {"unknown section",
         Quorvex("s\xC3\xA9quence", ":Intro"),
         -1990,
         {"OSC Unexpected argument <s\x8E"
          "quence>"}},
        {"unknown keyed-section key",
         Quorvex("selection", ":Intro",
                 "d\xC3\xA9"
                 "but",
                 1.0),
         -1990,
         {"OSC Unexpected argument <d\x8E"
          "but>"}},
        {"text for a real",
         Quorvex("player", id, "volume", "fort\xC3\xA9"),
         -1989,
         {"OSC Argument <volume> has not the expected type"}},
        {"reference not UTF-8",
         Quorvex("sequence", ":Caf\xE9", "volume", -1.0),
         -1986,
         {"OSC Argument <:Caf?> has not the expected type", "OSC Object ID is not defined"}},
        {"keyed reference not UTF-8",
         Quorvex("selection", ":\xFF\xFEIntro", "begin", 1.0),
         -1989,
         {"OSC Argument <:?\?Intro> has not the expected type"}},
        {"dump type not UTF-8",
         Quorvex("sequence", ":Intro", "dump", "val\xC3ues"),
         -1989,
         {"OSC Argument <val?ues> has not the expected type"}},
        {"key not UTF-8", Quorvex("player", id, "vol\x80", -1.0), -1990, {"OSC Unexpected argument <vol?>"}},
        {"section not UTF-8", Quorvex("\xE9\x9F"), -1990, {"OSC Unexpected argument <?\?>"}},
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.what);
        LogCapture log;
        std::vector<int> statuses;
        mSender->Clear();
        QVOscInterpreter(*mSender).InterpretPacket(row.packet.data(), int(row.packet.size()), &statuses);
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0], row.status);
        EXPECT_EQ(log.Lines().size(), row.lines.size());
        for (size_t i = 0; i < std::min(row.lines.size(), log.Lines().size()); ++i)
            EXPECT_NE(log.Lines()[i].find(row.lines[i]), std::string::npos) << log.Lines()[i];
        EXPECT_TRUE(mSender->Packets().empty());
    }
    // Nothing was changed by any of them.
    EXPECT_DOUBLE_EQ(intro->GetUserVolume(), 0.0);
    EXPECT_DOUBLE_EQ(player->GetUserVolume(), 0.0);
    EXPECT_DOUBLE_EQ(intro->GetUserSpan(), 0.0);
}

TEST_F(QVOscTextTest, ThousandsOfNamesBeyondMacRomanAreEachReachedByTheirOwnPath)
{
    // Pairs of names that read alike: "Łódź <n>" made from a file's name,
    // which keeps every character, and "Łódź <n>" typed, kept as "?ód? <n>".
    constexpr int kPairs = 1000;
    std::string const lodz = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA ";
    std::vector<QVObjectSequence*> fromFile, typed;
    for (int n = 0; n < kPairs; ++n) {
        std::string const name = lodz + std::to_string(n);
        fromFile.push_back(mDoc.NewSequence(AKEnginePathTextFromSystemText(name).c_str()));
        typed.push_back(mDoc.NewSequence(Typed(name).c_str()));
        ASSERT_NE(fromFile.back(), nullptr);
        ASSERT_NE(typed.back(), nullptr);
    }
    LogCapture log;
    for (int n = 0; n < kPairs; ++n) {
        // The name as a person sees each: in full, and with its "?".
        std::string const full = ":" + lodz + std::to_string(n);
        std::string const lost = ":?\xC3\xB3"
                                 "d? " +
                                 std::to_string(n);
        ASSERT_TRUE(Send(Packet()
                             .BeginBundle()
                             .Msg("sequence", full.c_str(), "volume", -0.01 * n)
                             .Msg("sequence", lost.c_str(), "volume", -20 - 0.01 * n)
                             .EndBundle()
                             .Bytes()));
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    for (int n = 0; n < kPairs; ++n) {
        ASSERT_DOUBLE_EQ(fromFile[n]->GetUserVolume(), -0.01 * n) << n;
        ASSERT_DOUBLE_EQ(typed[n]->GetUserVolume(), -20 - 0.01 * n) << n;
    }
}
