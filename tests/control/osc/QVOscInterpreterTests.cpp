// The "/quorvex" interpreter: parameters of players, sequences and tracks by
// node ID and name path, selections, presets, plug-in sections, dump replies,
// bundles and malformed packets, with the status and log line of each
// failure; values that are no finite number, and far ones, for every key.

#include "tests/support/LogCapture.h"
#include "tests/control/osc/QVOscEngineFixture.h"
#include "control/osc/QVOscGandler.h"
#include "control/osc/QVOscInterpreter.h"
#include "control/osc/QVOscReceiverLibext.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/tracks/QVTrackZoneArray.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace osctest;

namespace {

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());

// The text is looked for as a part of a line, so a test can give only the fixed part of a message,
// such as "ID[" where the number after it changes from run to run.
bool HasLine(LogCapture const& log, std::string const& text)
{
    for (std::string const& line : log.Lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// A document with the sequence "Intro" (one track, a single player and a
// multi-player of two subs) and the sequence "Outro" (one track, no player).
class QVOscInterpreterTest : public ::testing::Test
{
protected:
    // The order of creation fixes the name paths: the single player is made first and becomes
    // ":Intro:1", the multi-player ":Intro:2". The tests use these numbers, so a player added
    // before them would change what the paths name.
    void SetUp() override
    {
        mIntro = mDoc.NewSequence("Intro", &mTrack);
        mSingle = mDoc.NewPlayer(mIntro);
        mMulti = mDoc.NewPlayer(mIntro, 2);
        mOutro = mDoc.NewSequence("Outro");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers without checking them again.
        ASSERT_NE(mIntro, nullptr);
        ASSERT_NE(mSingle, nullptr);
        ASSERT_NE(mMulti, nullptr);
    }

    // The statuses of the packet's "/quorvex" messages.
    std::vector<int> Run(std::string const& packet, bool* parsed = nullptr)
    {
        // Each packet gets an interpreter of its own, but all of them answer through mSender, so
        // replies add up over the calls of one test. The size is passed along because OSC data
        // holds zero bytes.
        std::vector<int> statuses;
        bool const ok = QVOscInterpreter(mSender).InterpretPacket(packet.data(), int(packet.size()), &statuses);
        if (parsed != nullptr)
            *parsed = ok;
        return statuses;
    }
    // For packets with exactly one message. An empty status list gives 0, which is also the status
    // of success, so it is the size check that reports a message that was not taken up.
    int RunOne(std::string const& packet)
    {
        std::vector<int> const statuses = Run(packet);
        EXPECT_EQ(statuses.size(), 1u);
        return statuses.empty() ? 0 : statuses.front();
    }
    // Decodes what the sender has recorded since the test began. Nothing is cleared between calls
    // of Run, so an index into the result counts over the whole test.
    std::vector<std::vector<std::string>> Replies() const
    {
        std::vector<std::vector<std::string>> replies;
        for (std::string const& packet : mSender.Packets())
            replies.push_back(ReplyArguments(packet));
        return replies;
    }

    // Declared first, so it is built before the other members and destroyed after them. The
    // pointers below are filled from it in SetUp, and the fixture does not delete them.
    ActiveDocument mDoc;
    QVObjectSequence* mIntro = nullptr;
    QVObjectSequence* mOutro = nullptr;
    QVObjectTrack* mTrack = nullptr;
    QVObjectPlayable* mSingle = nullptr;
    QVObjectPlayable* mMulti = nullptr;
    RecordingSender mSender;
    LogCapture mLog;
};

}  // namespace

// Each message is checked by its status and by the value read back from the object. The messages
// build on each other: the toggles leave the player stopped, and the next message starts it again.
TEST_F(QVOscInterpreterTest, SetsParametersInOrderByIDAndByNamePath)
{
    EXPECT_EQ(RunOne(Quorvex("player", IDOf(mSingle), "play")), 0);
    EXPECT_TRUE(mSingle->IsUserPlay()) << "a toggle flag without value toggles";
    EXPECT_EQ(RunOne(Quorvex("player", IDOf(mSingle), "play")), 0);
    EXPECT_FALSE(mSingle->IsUserPlay());

    // A 1 after the flag is taken as its value, and reading then goes on with the next key, so one
    // message sets several parameters.
    EXPECT_EQ(RunOne(Quorvex("player", IDOf(mSingle), "play", 1, "volume", -6.0)), 0);
    EXPECT_TRUE(mSingle->IsUserPlay());
    EXPECT_DOUBLE_EQ(mSingle->GetUserVolume(), -6.0);

    // Name paths: the sequence, its second player, that player's first sub.
    EXPECT_EQ(RunOne(Quorvex("sequence", ":Intro", "gain", 0.5f)), 0);
    // Exact comparison holds because 0.5 and the other fractions used here have an exact binary
    // form, as a float too.
    EXPECT_DOUBLE_EQ(mIntro->GetUserGain(), 0.5);
    EXPECT_EQ(RunOne(Quorvex("player", ":Intro:2", "panora", -0.25)), 0);
    EXPECT_DOUBLE_EQ(mMulti->GetUserPanora(), -0.25);
    // Name paths count from 1 and the array from 0, so ":Intro:2:1" is the element at index 0.
    QVObjectPlayable* const sub = static_cast<QVObjectCursor*>(mMulti)->GetFLSubAtomics()[0];
    EXPECT_EQ(RunOne(Quorvex("player", ":Intro:2:1", "mute", true)), 0);
    EXPECT_TRUE(sub->IsUserMute());

    // Tracks take their own group's keys; an int32 is a real value too.
    EXPECT_EQ(RunOne(Quorvex("track", IDOf(mTrack), "volume", -3)), 0);
    EXPECT_DOUBLE_EQ(mTrack->GetUserTrackVolume(), -3.0);
    // The same path ":Intro:1" names the first player after "player" and the first track after
    // "track": the section decides what the number counts.
    EXPECT_EQ(RunOne(Quorvex("track", ":Intro:1", "gain", 2.0)), 0);
    EXPECT_DOUBLE_EQ(mTrack->GetUserTrackGain(), 2.0);

    // An int64 reference keeps its low 32 bits.
    EXPECT_EQ(RunOne(Quorvex("player", osc::int64((int64_t(7) << 32) | IDOf(mSingle)), "speed", 2.0)), 0);
    // With an ID of 12 the reference sent is 7 * 4294967296 + 12 = 30064771084, and its low 32
    // bits give 12 again.
    EXPECT_DOUBLE_EQ(mSingle->GetUserSpeed(), 2.0);
    EXPECT_TRUE(mLog.Lines().empty());
}

// Each case is a single message that must fail with its own status, and with its log line where it
// has one. Unlike "play", a bare "loop" is an error and does not toggle.
TEST_F(QVOscInterpreterTest, RefusesBadMessagesWithTheirStatusAndLine)
{
    int const single = IDOf(mSingle);
    struct Case {
        char const* what;
        std::string packet;
        int status;
        std::string line;  // "" for none
    };
    // In these sections a value missing after its key counts as a wrong type (-1989), while a
    // missing or mistyped reference gives -1986. Too few arguments give -1988 only for "dump". The
    // name in the line is the key at fault, or <not_string> where the argument in question is no
    // text.
    std::vector<Case> const cases = {
        {"flag without toggle", Quorvex("player", single, "loop"), -1989,
         "OSC Argument <loop> has not the expected type"},
        {"flag of 5", Quorvex("player", single, "mute", 5), -1989, "OSC Argument <mute> has not the expected type"},
        {"text for a real", Quorvex("player", single, "volume", "loud"), -1989,
         "OSC Argument <volume> has not the expected type"},
        {"missing real", Quorvex("player", single, "volume"), -1989, "OSC Argument <volume> has not the expected type"},
        {"unknown key", Quorvex("player", single, "bogus", 1), -1990, "OSC Unexpected argument <bogus>"},
        {"track key on a player", Quorvex("player", single, "mixIn", 1), -1990, "OSC Unexpected argument <mixIn>"},
        {"pair not starting with a text", Quorvex("player", single, 7), -1, ""},
        {"no reference", Quorvex("player"), -1986, "OSC Too few argument"},
        {"mistyped reference", Quorvex("player", 3.5f), -1986, "OSC Argument <not_string> has not the expected type"},
        {"unknown ID", Quorvex("player", 99999, "play"), -1985, "OSC No object of needed type at ID[99999]"},
        {"sequence as player", Quorvex("player", IDOf(mIntro), "play"), -1985, "OSC No object of needed type at ID["},
        {"unknown path", Quorvex("sequence", ":Nowhere", "play"), -1985,
         "OSC No object of needed type at ID[:Nowhere]"},
        {"integer first", Quorvex(5), -1990, "OSC Unexpected argument <not_string>"},
        {"unknown section", Quorvex("players", single), -1990, "OSC Unexpected argument <players>"},
        {"dump without type", Quorvex("player", single, "dump"), -1988, "OSC Too few argument"},
        {"dump of a number", Quorvex("player", single, "dump", 1), -1989,
         "OSC Argument <not_string> has not the expected type"},
    };
    for (Case const& c : cases) {
        // Cleared for each case, or a line left by an earlier one could satisfy the check.
        mLog.Clear();
        EXPECT_EQ(RunOne(c.packet), c.status) << c.what;
        if (!c.line.empty())
            EXPECT_TRUE(HasLine(mLog, c.line)) << c.what;
        else
            EXPECT_TRUE(mLog.Lines().empty()) << c.what;
    }
    // "no reference" logs the missing value and then the missing reference.
    mLog.Clear();
    // The status of this packet is already checked in the table, so only its second log line
    // matters here.
    RunOne(Quorvex("player", 3.5f));
    EXPECT_TRUE(HasLine(mLog, "OSC Object ID is not defined"));
    // The flag is set from the start, so a bare "loop" that toggled after all would show here as
    // false.
    EXPECT_TRUE(mSingle->IsUserLoop()) << "a refused flag keeps its value";
}

// Two ways to have no effect: a message to another address gives no status at all, while one to
// "/quorvex" without an active document gives -1987, with neither a log line nor a reply.
TEST_F(QVOscInterpreterTest, OtherAddressesAndNoDocumentDoNothingSilently)
{
    // The address has to match as a whole: a longer path, an extra letter and a missing letter are
    // all passed over, like an unrelated address.
    for (char const* address : {"/other", "/quorvex/seq", "/quorvexx", "/quorve"})
        EXPECT_TRUE(Run(Packet().To(address, "player", IDOf(mSingle), "play").Bytes()).empty()) << address;
    EXPECT_FALSE(mSingle->IsUserPlay());

    // The active document is shared by the whole process. The checks up to the line that restores
    // it are EXPECTs, which do not leave the test, so a failure among them cannot leave the
    // document unset for later tests.
    QVDocumentMgr::sShared.SetActiveDocument(nullptr);
    EXPECT_EQ(RunOne(Quorvex("player", IDOf(mSingle), "play")), -1987);
    EXPECT_EQ(RunOne(Quorvex("dump")), -1987);
    EXPECT_FALSE(mSingle->IsUserPlay());
    EXPECT_TRUE(mLog.Lines().empty());
    EXPECT_TRUE(mSender.Packets().empty());
    QVDocumentMgr::sShared.SetActiveDocument(&mDoc.Get());
}

// The interpreter reads all keys of the message, forms one interval from them and the current
// selection, orders its bounds and brings it to the tracks. The order of the keys does not matter,
// except that the last value of a repeated key counts.
TEST_F(QVOscInterpreterTest, SelectionsSetTimeAndSpanWithOrderedBounds)
{
    // Time is the centre of the selection and span its length, so the interval runs from time -
    // span / 2 to time + span / 2. An expected time of 3.5 with span 3 stands for [2, 5].
    struct Case {
        char const* what;
        std::string packet;
        double time;
        double span;
    };
    // A bound left out comes from the current selection [1, 3]: "begin" 4 gives 4 and 3, ordered
    // to [3, 4], so time 3.5 and span 1. A negative duration counts as 0. "center" 0.5 gives
    // [-0.5, 1.5] and is shifted to [0, 2], whereas "begin" -3.5 gives [-3.5, 3] and is cut to [0,
    // 3].
    std::string const ref(":Intro");
    // Each starts from the interval [1, 3] (time 2, span 2).
    std::vector<Case> const cases = {
        {"begin and negative duration", Quorvex("selection", ref.c_str(), "begin", 2.0, "duration", -1.0), 2, 0},
        {"begin and end", Quorvex("selection", ref.c_str(), "begin", 4.0, "end", 8.0), 6, 4},
        {"begin after end", Quorvex("selection", ref.c_str(), "begin", 5.0, "end", 2.0), 3.5, 3},
        {"begin past the current end", Quorvex("selection", ref.c_str(), "begin", 4.0), 3.5, 1},
        {"end alone", Quorvex("selection", ref.c_str(), "end", 6.0), 3.5, 5},
        {"end and duration", Quorvex("selection", ref.c_str(), "end", 5.0, "duration", 2.0), 4, 2},
        {"center and duration", Quorvex("selection", ref.c_str(), "center", 5.0, "duration", 1.0), 5, 1},
        {"center alone", Quorvex("selection", ref.c_str(), "center", 10.0), 10, 2},
        {"duration alone", Quorvex("selection", ref.c_str(), "duration", 4.0), 2, 4},
        {"move", Quorvex("selection", ref.c_str(), "move", 1.5), 3.5, 2},
        {"none", Quorvex("selection", ref.c_str(), "none"), 0, 0},
        {"value repeated", Quorvex("selection", IDOf(mIntro), "begin", 7.0, "begin", 1.0, "end", 9.0), 5, 8},
        // Never before the tracks, at 0: a begin given there comes to 0
        // keeping the end; a selection moved there keeps its duration from 0.
        {"begin before 0", Quorvex("selection", ref.c_str(), "begin", -3.5), 1.5, 3},
        {"begin and end across 0", Quorvex("selection", ref.c_str(), "begin", -3.5, "end", 2.0), 1, 2},
        {"wholly before 0", Quorvex("selection", ref.c_str(), "begin", -5.0, "end", -1.0), 2, 4},
        {"move past 0", Quorvex("selection", ref.c_str(), "move", -5.0), 1, 2},
        {"center near 0", Quorvex("selection", ref.c_str(), "center", 0.5), 1, 2},
    };
    for (Case const& c : cases) {
        // Set again for each case, since most cases take a bound, the centre or the duration from
        // the current selection.
        mIntro->LowSetUserTimeAndSpan(2.0, 2.0, false);
        EXPECT_EQ(RunOne(c.packet), 0) << c.what;
        // Centre and length come out of arithmetic on the bounds, so they are compared with a
        // small tolerance.
        EXPECT_NEAR(mIntro->GetUserTime(), c.time, 1e-9) << c.what;
        EXPECT_NEAR(mIntro->GetUserSpan(), c.span, 1e-9) << c.what;
    }
    // On a sequence whose span is 0 a move shifts the point from 0.
    mIntro->LowSetUserTimeAndSpan(2.0, 0.0, false);
    // The point goes to 0 + 1.5 = 1.5, not to 2 + 1.5 = 3.5: with no span the current time does
    // not count.
    EXPECT_EQ(RunOne(Quorvex("selection", ":Intro", "move", 1.5)), 0);
    EXPECT_NEAR(mIntro->GetUserTime(), 1.5, 1e-9);
    EXPECT_NEAR(mIntro->GetUserSpan(), 0.0, 1e-9);
    // The parameter table's time is no time selection given by a person:
    // it keeps the rows' range, before 0 too.
    mIntro->LowSetUserTimeAndSpan(2.0, 2.0, false);
    // With span 2 this is the interval [-3, -1]. The "selection" section would have moved it to
    // [0, 2], but the "time" key of the "sequence" section leaves it there.
    EXPECT_EQ(RunOne(Quorvex("sequence", ":Intro", "time", -2.0)), 0);
    EXPECT_NEAR(mIntro->GetUserTime(), -2.0, 1e-9);
    EXPECT_NEAR(mIntro->GetUserSpan(), 2.0, 1e-9);
}

// On tracks 20 s long a selection keeps to them at their end too: a part
// given past it ends there, keeping its begin; one moved past it keeps its
// duration up to it, and so does one wholly past it.
TEST_F(QVOscInterpreterTest, SelectionsKeepToTheTracksEnd)
{
    // One zone from 0 to 20 gives the track its length. The sequence takes that length over in
    // SynchronizeFLFullIntv, and the ASSERT stops the test if it did not, since the expected ends
    // of 20 rest on it.
    QVTrackZoneArray zones;
    zones.Push(QVTrackZone::Make(701, 0.0, 20.0));
    mTrack->InitWithTrackZones(zones);
    mIntro->SynchronizeFLFullIntv();
    ASSERT_DOUBLE_EQ(mIntro->GetFLFullIntv().end, 20.0);
    // The bounds themselves are expected here, not time and span, because the limit is about where
    // the selection ends.
    struct Case {
        char const* what;
        std::string packet;
        double begin, end;
    };
    // A bound given past the end is cut: "duration" 10 about the centre 17 gives [12, 22] and then
    // [12, 20]. A selection moved past it is shifted and keeps its length: "move" 3 gives [19, 21]
    // and then [18, 20]. One wholly outside is shifted too: [30, 33] becomes [17, 20], still 3
    // long.
    std::string const ref(":Intro");
    // Each starts from [16, 18].
    std::vector<Case> const cases = {
        {"begin and end past the end", Quorvex("selection", ref.c_str(), "begin", 16.0, "end", 22.0), 16, 20},
        {"begin before 0, end past the end", Quorvex("selection", ref.c_str(), "begin", 2.0, "end", 32.0), 2, 20},
        {"end alone", Quorvex("selection", ref.c_str(), "end", 25.0), 16, 20},
        {"duration about its centre", Quorvex("selection", ref.c_str(), "duration", 10.0), 12, 20},
        {"all of it and more", Quorvex("selection", ref.c_str(), "begin", -1.0, "end", 21.0), 0, 20},
        {"move past the end", Quorvex("selection", ref.c_str(), "move", 3.0), 18, 20},
        {"center near the end", Quorvex("selection", ref.c_str(), "center", 19.5), 18, 20},
        {"wholly past the end", Quorvex("selection", ref.c_str(), "begin", 30.0, "end", 33.0), 17, 20},
        {"within the tracks", Quorvex("selection", ref.c_str(), "begin", 5.0, "end", 19.0), 5, 19},
    };
    for (Case const& c : cases) {
        // Time 17 with span 2 is the interval [16, 18] that the cases start from.
        mIntro->LowSetUserTimeAndSpan(17.0, 2.0, false);
        EXPECT_EQ(RunOne(c.packet), 0) << c.what;
        AKTimeIntv const selection = mIntro->GetUserTimeSel();
        EXPECT_NEAR(selection.beg, c.begin, 1e-9) << c.what;
        EXPECT_NEAR(selection.end, c.end, 1e-9) << c.what;
    }
}

// The sections "selection", "presets" and "plugin" read all their pairs before they act, so a
// fault in a late pair also cancels the good ones before it. The "player" section differs: there
// the pairs take effect one after the other.
TEST_F(QVOscInterpreterTest, KeyedSectionsApplyNothingWhenAValueFails)
{
    // Set once and not for each case: a case that changed the selection after all would still show
    // in the checks at the end.
    mIntro->LowSetUserTimeAndSpan(2.0, 2.0, false);
    struct Case {
        char const* what;
        std::string packet;
        int status;
        std::string line;
    };
    int const intro = IDOf(mIntro);
    // The statuses differ from those of "player": a missing value gives -1988 and a mistyped
    // reference -1989, and the line for a wrong value names that value, as in <x>, not its key. In
    // "key as reference" the text "begin" is taken as the path, so 1.0 stands where a key is due
    // and gives -1990 before any object is looked up.
    std::vector<Case> const cases = {
        {"missing value", Quorvex("selection", intro, "begin", 5.0, "end"), -1988, "OSC Too few argument"},
        {"text value", Quorvex("selection", intro, "begin", "x"), -1989, "OSC Argument <x> has not the expected type"},
        {"mistyped reference", Quorvex("selection", 2.5f, "begin", 1.0), -1989,
         "OSC Argument <not_string> has not the expected type"},
        // A text after the section key is taken as a name path.
        {"key as reference", Quorvex("selection", "begin", 1.0), -1990, "OSC Unexpected argument <not_string>"},
        {"reference key without value", Quorvex("presets", intro, "save", 1, "presets"), -1988, "OSC Too few argument"},
        {"player as sequence", Quorvex("selection", IDOf(mSingle), "begin", 1.0), -1985,
         "OSC No object of needed type at ID["},
        {"unknown key", Quorvex("selection", intro, "start", 1.0), -1990, "OSC Unexpected argument <start>"},
        {"presets unknown key", Quorvex("presets", intro, "store", 1), -1990, "OSC Unexpected argument <store>"},
        {"presets real for integer", Quorvex("presets", intro, "save", 1.5), -1989,
         "OSC Argument <not_string> has not the expected type"},
        {"plugin without playable", Quorvex("plugin", IDOf(mTrack), "bypass", true), -1985,
         "OSC No object of needed type at ID["},
        {"plugin not installed", Quorvex("plugin", IDOf(mSingle), "param", 2), -1985,
         "OSC No object of needed type at ID["},
        {"plugin bypass of 3", Quorvex("plugin", IDOf(mSingle), "bypass", 3), -1989,
         "OSC Argument <not_string> has not the expected type"},
        {"dump section with more", Quorvex("dump", "dump", "values"), -1990, "OSC Unexpected argument <values>"},
    };
    for (Case const& c : cases) {
        mLog.Clear();
        EXPECT_EQ(RunOne(c.packet), c.status) << c.what;
        EXPECT_TRUE(HasLine(mLog, c.line)) << c.what;
    }
    mLog.Clear();
    EXPECT_EQ(RunOne(Quorvex("selection")), -1988);
    // "save" is taken as a name path here, which leaves 1 in the place of a key. The last check of
    // the test makes sure that no preset was saved.
    EXPECT_EQ(RunOne(Quorvex("presets", "save", 1)), -1990);
    // The first case gave a valid "begin" of 5 before its incomplete "end", and still the
    // selection is where it was set.
    EXPECT_NEAR(mIntro->GetUserTime(), 2.0, 1e-9);
    EXPECT_NEAR(mIntro->GetUserSpan(), 2.0, 1e-9);
    EXPECT_FALSE(mIntro->GetPresetsBlock().HasSomePreset());
}

// A message carries out one action at most, and "save" wins over "recall" and "clear" wherever it
// stands. The duration is no action and is set along with it.
TEST_F(QVOscInterpreterTest, PresetsSaveFirstOfTheGivenActionsAfterTheDuration)
{
    EXPECT_EQ(RunOne(Quorvex("presets", ":Intro", "save", 3, "recall", 2, "duration", 4.5)), 0);
    // Held by reference, so the checks further down see the presets as the later messages leave
    // them.
    QVPresetsBlock const& presets = mIntro->GetPresetsBlock();
    EXPECT_TRUE(presets.IsPresetExists(3));
    EXPECT_FALSE(presets.IsPresetExists(2));
    EXPECT_DOUBLE_EQ(presets.GetRecallDuration(), 4.5);
    // An index below 1 means that no preset has been recalled.
    EXPECT_LT(presets.GetRecallIndex(), 1) << "the recall was not made";

    // Preset 3 has to outlive this message, although "clear" is given first. The next message,
    // with "clear" alone, then removes it.
    EXPECT_EQ(RunOne(Quorvex("presets", IDOf(mIntro), "clear", 3, "save", 1)), 0);
    EXPECT_TRUE(presets.IsPresetExists(1)) << "save comes first whatever the order";
    EXPECT_TRUE(presets.IsPresetExists(3));
    EXPECT_EQ(RunOne(Quorvex("presets", IDOf(mIntro), "clear", 3)), 0);
    EXPECT_FALSE(presets.IsPresetExists(3));
}

// One message asks for five dumps and changes the object between them by naming a section and a
// reference again. Each dump gives a packet of its own, in the order of the requests.
TEST_F(QVOscInterpreterTest, DumpsRepliesWithTheValuesOfEachClass)
{
    // These are set on the object directly, so the reply is checked against values that did not
    // come through the interpreter.
    mSingle->SetUserPlay(1);
    mSingle->SetUserVolume(-6.0);
    mSingle->SetUserPanora(0.5);
    int const single = IDOf(mSingle);
    int const multi = IDOf(mMulti);
    QVObjectCursor const* const cursor = static_cast<QVObjectCursor*>(mMulti);
    EXPECT_EQ(
        RunOne(Quorvex("player", ":Intro:1", "dump", "values", "sequence", ":Intro", "dump", "subs", "player", multi,
                       "dump", "subs", "track", IDOf(mTrack), "dump", "volume", "player", multi, "dump", "values")),
        0);
    std::vector<std::vector<std::string>> const replies = Replies();
    // The checks below index into the replies, so a wrong count has to end the test here.
    ASSERT_EQ(replies.size(), 5u);
    // Flags read as "#1" or "#0", reals without the mark. Volume and gain are two views of one
    // level: -6 dB is 10^(-6 / 20), or about 0.5012.
    EXPECT_EQ(replies[0], (std::vector<std::string>{
                              "player", Int(single), "play",  "#1", "loop", "#1", "time",   "0",  "relaTime", "0",
                              "phase",  "0.5",       "speed", "1",  "wow",  "0",  "volume", "-6", "gain",     "0.5012",
                              "panora", "0.5",       "fadio", "0",  "mute", "#0", "solo",   "#0"}));
    // The subs of a sequence are its players in order, by their IDs; its track is not among them.
    EXPECT_EQ(replies[1], (std::vector<std::string>{"sequence", Int(IDOf(mIntro)), "subs", Int(single), Int(multi)}));
    EXPECT_EQ(replies[2],
              (std::vector<std::string>{"player", Int(multi), "subs", Int(IDOf(cursor->GetFLSubAtomics()[0])),
                                        Int(IDOf(cursor->GetFLSubAtomics()[1]))}));
    EXPECT_EQ(replies[3], (std::vector<std::string>{"track", Int(IDOf(mTrack)), "volume", "0"}));
    // Only the keys are compared for the multi-player. They start at index 2, after the section
    // and the ID, and every second argument is a key. Compared with the single player it has
    // "span" and "subx", but no "phase" and no "fadio".
    std::vector<std::string> keys;
    for (size_t i = 2; i < replies[4].size(); i += 2)
        keys.push_back(replies[4][i]);
    EXPECT_EQ(keys, (std::vector<std::string>{"play", "loop", "time", "relaTime", "span", "speed", "wow", "subx",
                                              "volume", "gain", "panora", "mute", "solo"}));
    EXPECT_TRUE(mLog.Lines().empty());
}

// Covers dumps that have nothing to tell and dumps that cannot be sent. An unknown type is logged
// but is no failure: the status stays 0 and the message goes on.
TEST_F(QVOscInterpreterTest, DumpsOfUnknownTypesAndFailedSends)
{
    // Made with one sub, which is then deleted, to get a multi-player without subs. The count is
    // asserted first because the sub is taken by index.
    QVObjectPlayable* const empty = mDoc.NewPlayer(nullptr, 1);
    ASSERT_EQ(static_cast<QVObjectCursor*>(empty)->GetFLSubAtomics().Count(), 1u);
    mDoc.Delete(static_cast<QVObjectCursor*>(empty)->GetFLSubAtomics()[0]);

    EXPECT_EQ(RunOne(Quorvex("player", IDOf(mSingle), "dump", "subs", "track", IDOf(mTrack), "dump", "span", "player",
                             IDOf(empty), "dump", "subs")),
              0);
    std::vector<std::vector<std::string>> replies = Replies();
    ASSERT_EQ(replies.size(), 3u);
    // For an unknown type the reply holds only the section and the ID. An empty list of subs still
    // carries the key "subs", so a client can tell the two apart.
    EXPECT_EQ(replies[0], (std::vector<std::string>{"player", Int(IDOf(mSingle))}));
    EXPECT_EQ(replies[1], (std::vector<std::string>{"track", Int(IDOf(mTrack))}));
    EXPECT_EQ(replies[2], (std::vector<std::string>{"player", Int(IDOf(empty)), "subs"}));
    EXPECT_TRUE(HasLine(mLog, "OSC Unknown dump type <subs>"));
    EXPECT_TRUE(HasLine(mLog, "OSC Unknown dump type <span>"));

    // Not connected: nothing is sent and the message goes on.
    mSender.Disconnect();
    EXPECT_EQ(RunOne(Quorvex("player", IDOf(mSingle), "dump", "values", "player", IDOf(mSingle), "volume", -12.0)), 0);
    EXPECT_DOUBLE_EQ(mSingle->GetUserVolume(), -12.0);
    // Still the three packets from before: the dump made while disconnected left no trace, though
    // the volume after it was set.
    EXPECT_EQ(mSender.Packets().size(), 3u);

    // A send that fails ends the message with -1984.
    mSender.Connect("127.0.0.1", 1, false);
    // The sender is connected again but now turns packets down, which, unlike a missing
    // connection, counts as a failure.
    mSender.SetAccepts(false);
    mLog.Clear();
    EXPECT_EQ(RunOne(Quorvex("dump", "player", IDOf(mSingle), "volume", -1.0)), -1990)
        << "the dump section takes only dump keys";
    EXPECT_EQ(RunOne(Quorvex("player", IDOf(mSingle), "dump", "volume", "player", IDOf(mSingle), "volume", -1.0)),
              -1984);
    EXPECT_TRUE(HasLine(mLog, "OSC Can't send message"));
    // Neither message got as far as its volume of -1: the first stopped at an unexpected key, the
    // second at the failed send. The value is still the -12 set while disconnected.
    EXPECT_DOUBLE_EQ(mSingle->GetUserVolume(), -12.0);
}

// The reply has to grow with the number of sequences and still go out as a single packet, without
// a limit on the list.
TEST_F(QVOscInterpreterTest, FolderDumpListsEverySequenceHoweverMany)
{
    // The IDs are collected in the order of creation, and the reply must list them in that order.
    std::vector<int> ids = {IDOf(mIntro), IDOf(mOutro)};
    for (int i = 0; i < 198; ++i)
        ids.push_back(IDOf(mDoc.NewSequence(("S" + std::to_string(i)).c_str())));
    EXPECT_EQ(RunOne(Quorvex("dump", "dump")), 0);
    std::vector<std::string> packets = mSender.Packets();
    ASSERT_EQ(packets.size(), 1u);
    // Makes sure the 200 sequences are enough for the purpose: a reply buffer of 1024 bytes could
    // not hold this list.
    EXPECT_GT(packets[0].size(), 1024u);
    std::vector<std::string> expected = {"folder", "#0", "subs"};
    for (int id : ids)
        expected.push_back(Int(id));
    EXPECT_EQ(ReplyArguments(packets[0]), expected);
}

// A failed message does not stop the bundle, and each message to "/quorvex" adds its status in the
// order it was run.
TEST_F(QVOscInterpreterTest, BundlesRunEveryMessageInOrderDepthFirst)
{
    int const single = IDOf(mSingle);
    std::string const bundle = Packet()
                                   .BeginBundle()
                                   .Msg("player", single, "volume", -1.0)
                                   .Msg("player", single, "loop")
                                   .Msg("player", single, "gain", 2.0)
                                   .EndBundle()
                                   .Bytes();
    // The bare "loop" in the middle fails with -1989, as it does outside a bundle, and the
    // messages around it succeed.
    EXPECT_EQ(Run(bundle), (std::vector<int>{0, -1989, 0}));
    EXPECT_DOUBLE_EQ(mSingle->GetUserGain(), 2.0) << "the third message took effect";

    // The same parameter is set at each depth, so the value left at the end tells which message
    // ran last.
    std::string const nested = Packet()
                                   .BeginBundle()
                                   .Msg("player", single, "panora", -1.0)
                                   .BeginBundle()
                                   .Msg("player", single, "panora", -0.5)
                                   .To("/elsewhere", "player", single, "panora", 1.0)
                                   .BeginBundle()
                                   .Msg("player", single, "panora", 0.25)
                                   .EndBundle()
                                   .EndBundle()
                                   .Msg("player", single, "speed", 0.75)
                                   .EndBundle()
                                   .Bytes();
    // Five messages but four statuses: the one to "/elsewhere" adds none, and its value of 1 is
    // not applied either.
    EXPECT_EQ(Run(nested), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(mSingle->GetUserPanora(), 0.25) << "the deepest message came last of the three";
    EXPECT_DOUBLE_EQ(mSingle->GetUserSpeed(), 0.75);
}

// These packets go through the handler, which checks the framing of the whole packet and logs what
// it refuses, whereas Run calls the interpreter directly.
TEST_F(QVOscInterpreterTest, MalformedPacketsGiveAnErrorLineAndNoCrash)
{
    QVOscGandler gandler;
    gandler.SetQVLibExtendedFunctions(new RecordingSender(), nullptr);
    std::string const whole = Packet()
                                  .BeginBundle()
                                  .Msg("player", IDOf(mSingle), "volume", -2.0)
                                  .Msg("sequence", ":Intro", "gain", 0.25)
                                  .EndBundle()
                                  .Bytes();
    // Every cut of the bundle, odd sizes included, is refused whole, but the
    // two that end where an element ends (a shorter bundle).
    size_t const first = Quorvex("player", IDOf(mSingle), "volume", -2.0).size();
    // The full size is left out of the loop, because the whole bundle is expected to succeed
    // further down.
    for (size_t size = 1; size < whole.size(); ++size) {
        // A bundle starts with 8 bytes of "#bundle" and 8 of time tag, so a cut at 16 is an empty
        // bundle. Each element has a size of 4 bytes before it, so the second cut is a bundle of
        // the first message alone. That one would be accepted and set the volume, which must still
        // be 0 after the loop.
        if (size == 16 || size == 16 + 4 + first)
            continue;
        mLog.Clear();
        // Copied, so that the rest of the bundle does not follow the cut in memory, where a read
        // past the end could find it.
        std::string const cut = whole.substr(0, size);
        EXPECT_FALSE(gandler.HandleReceivedOscPacket(cut.data(), int(cut.size()))) << size;
        EXPECT_FALSE(mLog.Lines().empty()) << size;
    }
    // Many of the cuts contain the first message in full. The volume of 0 shows that the framing
    // is checked to the end before any message is run.
    EXPECT_DOUBLE_EQ(mSingle->GetUserVolume(), 0.0);
    EXPECT_TRUE(gandler.HandleReceivedOscPacket(whole.data(), int(whole.size())));
    EXPECT_DOUBLE_EQ(mSingle->GetUserVolume(), -2.0);
    EXPECT_DOUBLE_EQ(mIntro->GetUserGain(), 0.25);

    // What the framing lets through and oscpack still refuses gets the
    // listener's line.
    mLog.Clear();
    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end. The 8 characters and 4 zeros are a complete padded address with no type
    // tags after it.
    std::string const noTags("/quorvex\0\0\0\0", 12);
    bool parsed = true;
    Run(noTags, &parsed);
    // The packet may be accepted or refused here; only a refusal has to leave the listener's line.
    if (!parsed) {
        EXPECT_TRUE(HasLine(mLog, "# OSC Listener error: "));
    }
}

// Values that are no finite number are refused with the wrong-type line,
// and far finite ones are limited, whatever key and section bring them: after
// each message every time, span, speed and level of every object is a number
// within what its parameter allows, the subs of the multi-player included.
TEST_F(QVOscInterpreterTest, NonFiniteAndFarValuesLeaveEveryValueFiniteAndInItsRange)
{
    QVOscGandler gandler;
    gandler.SetQVLibExtendedFunctions(new RecordingSender(), nullptr);
    QVObjectCursor const* const cursor = static_cast<QVObjectCursor*>(mMulti);
    ASSERT_EQ(cursor->GetFLSubAtomics().Count(), 2u);
    // Taken by index, which the ASSERT on the count of 2 allows. The subs are checked as well
    // because messages to the multi-player can change their values.
    QVObjectPlayable* const subs[] = {cursor->GetFLSubAtomics()[0], cursor->GetFLSubAtomics()[1]};
    QVObjectPlayable* const playables[] = {mIntro, mOutro, mSingle, mMulti, subs[0], subs[1]};
    // Limits that are preferences are read from there, so the checks follow a changed setting.
    QVPrefs const& prefs = QVPrefs::sShared;

    // A comparison with NaN is false, so NaN fails this check, and the infinities fail it against
    // the finite bounds used here. No separate test for them is needed.
    auto const within = [](double x, double min, double max) { return x >= min && x <= max; };
    // Looks at all the objects after each message, not only at the one addressed, since a value
    // can be passed on from one object to another. The text names the message and the ID, so a
    // failure can be traced.
    auto const expectInRanges = [&](std::string const& after) {
        for (QVObjectPlayable const* p : playables) {
            std::string const what = after + " on " + std::to_string(IDOf(p));
            EXPECT_TRUE(within(p->GetUserTime(), -1e10, 1e10)) << what << " time " << p->GetUserTime();
            EXPECT_TRUE(within(p->GetUserSpan(), 0.0, 1e10)) << what << " span " << p->GetUserSpan();
            double const speedMax = prefs.GetPlayerSpeedMax();
            EXPECT_TRUE(within(p->GetUserSpeed(), -speedMax, speedMax)) << what << " speed " << p->GetUserSpeed();
            double const subxMax = prefs.GetPlayerSpeedSubxMax();
            EXPECT_TRUE(within(p->GetUserSpeedSubx(), -subxMax, subxMax)) << what << " subx";
            EXPECT_TRUE(within(p->GetUserSpeedWow(), 0.0, 1.0)) << what << " wow";
            // Gain 4 reads as about 12.04 dB.
            EXPECT_TRUE(within(p->GetUserVolume(), -48.0, 12.05)) << what << " volume " << p->GetUserVolume();
            EXPECT_TRUE(within(p->GetUserGain(), 0.0, 4.0)) << what << " gain";
            EXPECT_TRUE(within(p->GetUserPanora(), -1.0, 1.0)) << what << " panora";
            EXPECT_TRUE(within(p->GetUserFadio(), 0.0, 1.0)) << what << " fadio";
            // Phase and relative time are only required to be finite; no range is expected of
            // them.
            EXPECT_TRUE(std::isfinite(p->GetUserPhase())) << what << " phase";
            EXPECT_TRUE(std::isfinite(p->GetUserRelaTime())) << what << " relaTime";
        }
        EXPECT_TRUE(within(mTrack->GetUserTrackVolume(), -48.0, 12.05)) << after;
        EXPECT_TRUE(within(mTrack->GetUserTrackGain(), 0.0, 4.0)) << after;
        double const duration = mIntro->GetPresetsBlock().GetRecallDuration();
        EXPECT_TRUE(within(duration, 0.0, prefs.GetPresetRecallMaxDuration())) << after;
    };

    // One reference within a section, with the keys that take a real value there. Each key is
    // combined with each value.
    struct Target {
        char const* section;
        char const* reference;
        std::vector<char const*> keys;
    };
    std::vector<Target> const targets = {
        {"player", ":Intro:1", {"time", "speed", "wow", "volume", "gain", "panora", "relaTime"}},
        {"player", ":Intro:2", {"time", "span", "speed", "wow", "subx", "volume", "gain", "panora", "fadio"}},
        {"player", ":Intro:2:1", {"time", "phase", "relaTime", "speed", "volume", "gain", "fadio"}},
        {"sequence", ":Intro", {"time", "span", "volume", "gain", "panora"}},
        {"track", ":Intro:1", {"volume", "gain"}},
        {"selection", ":Intro", {"begin", "end", "center", "duration", "move"}},
        {"presets", ":Intro", {"duration"}},
    };
    // One message for each key and value; the multi-player's subs are moved
    // between them by its time, its span and its phases.
    auto const runAll = [&](auto value, bool finite, char const* name) {
        // Nothing is reset between the messages, so each one starts from the extreme state left by
        // those before it. The value keeps its type, so that floats are sent as well as doubles.
        for (Target const& target : targets) {
            for (char const* key : target.keys) {
                std::string const what = std::string(target.section) + " " + key + " " + name;
                mLog.Clear();
                std::string const packet = Quorvex(target.section, target.reference, key, value);
                // A refused value does not make the packet malformed, so the handler still returns
                // true; the refusal shows only in the log.
                EXPECT_TRUE(gandler.HandleReceivedOscPacket(packet.data(), int(packet.size()))) << what;
                // The line must be there exactly when the value is not finite: 1e300 is limited
                // without it, NaN is refused with it.
                EXPECT_EQ(HasLine(mLog, "has not the expected type"), !finite) << what;
                expectInRanges(what);
            }
        }
        // These keys take no value. They are sent once all the others have run with this value, so
        // they work on whatever state those left.
        for (char const* key : {"peekPhs", "pokePhs"}) {
            std::string const packet = Quorvex("player", ":Intro:2", key);
            gandler.HandleReceivedOscPacket(packet.data(), int(packet.size()));
            expectInRanges(std::string(key) + " after " + name);
        }
    };
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // 1.7e308 lies just below the largest double, about 1.798e308, so doubling it overflows.
    // 1e-300 is there for what is divided by a tiny value.
    for (double value : {inf, -inf, nan, 1e300, -1e300, 1e-300, 1.7e308, -1.7e308})
        runAll(value, std::isfinite(value), std::to_string(value).c_str());
    // 3e38 is near the largest float but far from the limit of a double, so it counts as finite
    // and has to be limited.
    for (float value : {float(inf), float(-inf), float(nan), 3e38f})
        runAll(value, std::isfinite(value), (std::to_string(value) + "f").c_str());

    // Far ends given together: sums that would overflow stay numbers.
    for (std::string const& packet :
         {Quorvex("selection", ":Intro", "begin", 1.7e308, "duration", 1.7e308),
          Quorvex("selection", ":Intro", "begin", -1.7e308, "end", 1.7e308),
          Quorvex("selection", ":Intro", "center", 1.7e308, "duration", 1.7e308),
          Quorvex("player", ":Intro:2", "span", 1e-300, "time", 1e300, "span", 1e300, "pokePhs")}) {
        // A begin and a duration of 1.7e308 add up to 3.4e308, beyond a double, and so does the
        // distance from -1.7e308 to 1.7e308. In the last packet the span goes from a tiny to a
        // huge value, a ratio that no double can hold if nothing limits it first.
        EXPECT_TRUE(gandler.HandleReceivedOscPacket(packet.data(), int(packet.size())));
        expectInRanges("far ends");
    }
}
