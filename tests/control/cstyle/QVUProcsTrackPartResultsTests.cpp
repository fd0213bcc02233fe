// What a track-part command or a sound insertion produces, whichever door it
// comes through (the C-style words, the command handler as the inspector's
// transform dialogs run it): a result that would hold a time beyond the
// playable limit, infinite or no number is refused with the document left as
// it was, every zone of every track compared, also when only one of several
// tracks would go too far. Saved and reopened, the document holds no time
// that is no finite number.

#include "control/cstyle/QVUniversalProcs.h"
#include "control/commands/QVCommands.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/AKTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Zone {
    QVProviderID provider;
    AKTimeIntv source;
    double scale;
    AKTimeIntv local;
};

bool operator==(Zone const& a, Zone const& b)
{
    return a.provider == b.provider && a.source.beg == b.source.beg && a.source.end == b.source.end &&
           a.scale == b.scale && a.local.beg == b.local.beg && a.local.end == b.local.end;
}

std::ostream& operator<<(std::ostream& out, Zone const& zone)
{
    return out << "{#" << zone.provider << " src " << zone.source.beg << ".." << zone.source.end << " x" << zone.scale
               << " at " << zone.local.beg << ".." << zone.local.end << "}";
}

QVDocument* DocumentOf(int document)
{
    return QVDocumentMgr::sShared.GetDocumentByID(static_cast<QVDocumentID>(document));
}

std::vector<Zone> Zones(int document, int track)
{
    std::vector<Zone> zones;
    QVDocument* const found = DocumentOf(document);
    QVObjectTrack* const object = found != nullptr ? found->GetTree()->GetObjectT<QVObjectTrack>(track) : nullptr;
    EXPECT_NE(object, nullptr);
    if (object == nullptr)
        return zones;
    for (QVTrackZone const& zone : object->GetTrackZones())
        zones.push_back({zone.GetProviderID(), zone.GetSourceTimeIntv(), zone.GetScale(), zone.GetLocalTimeIntv()});
    return zones;
}

bool IsPlayable(double time) { return std::isfinite(time) && std::fabs(time) <= kQVPlayableTimeFar; }

// Every time of every zone of the track, finite and within the limit.
void ExpectPlayable(std::vector<Zone> const& zones)
{
    for (Zone const& zone : zones) {
        EXPECT_TRUE(IsPlayable(zone.source.beg) && IsPlayable(zone.source.end) && std::isfinite(zone.scale) &&
                    IsPlayable(zone.local.beg) && IsPlayable(zone.local.end))
            << zone;
    }
}

// A sequence of two tracks: the short one holds the long sound over [0, 3]
// and the short sound over [3, 4]; the long one the long sound followed by
// 9e9 s of silence, near the limit.
class TwoTracks
{
public:
    TwoTracks(std::string const& longSound, std::string const& shortSound)
    {
        EXPECT_EQ(_QX_newDocument("Results", &mDocument), 0);
        EXPECT_EQ(_QX_createSequenceWithSound(mDocument, "S", longSound.c_str(), &mSequence), 0);
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(_QX_getSubTracks(mDocument, mSequence, &ids, &count), 0);
        mShort = count == 1 ? ids[0] : 0;
        EXPECT_EQ(_QX_insertTrackWithSound(mDocument, mShort, shortSound.c_str(), 0.0, 0.0, -1.0), 0);
        EXPECT_EQ(_QX_createAndAddSubTrack(mDocument, mSequence, "Long", &mLong), 0);
        EXPECT_EQ(_QX_insertTrackWithSound(mDocument, mLong, longSound.c_str(), 0.0, 0.0, 0.0), 0);
        EXPECT_EQ(_QX_commandOnTracks(mDocument, mLong, "silent", 0.0, 0.0, 3.0, 9e9), 0);
        mInitial = Now();
    }
    ~TwoTracks() { EXPECT_EQ(_QX_closeDocument(mDocument), 0); }
    TwoTracks(TwoTracks const&) = delete;
    TwoTracks& operator=(TwoTracks const&) = delete;

    std::vector<std::vector<Zone>> Now() const { return {Zones(mDocument, mShort), Zones(mDocument, mLong)}; }
    std::vector<std::vector<Zone>> const& Initial() const { return mInitial; }

    // A command of the handler, as the inspector runs it: the tracks of the
    // object and a range, with the options.
    int Command(int commandID, int object, AKTimeIntv range, AKDictionary const& options) const
    {
        QVDocument* const document = DocumentOf(mDocument);
        QVGandlerParam param(document);
        AKTreeSel selection(document->GetTree());
        selection.InitWithObject(document->GetTree()->GetObjectT<AKObject>(object));
        selection.SetTimeSel(range);
        param.GetTreeActionParam().WithTreeSel(selection);
        param.WithOptions(options);
        return QVGandler::sShared.DoCommand(commandID, param, QVGandlerDoor::kSelectionNoDialogs);
    }

    int mDocument = 0;
    int mSequence = 0;
    int mShort = 0;
    int mLong = 0;

private:
    std::vector<std::vector<Zone>> mInitial;
};

// The "ZxperScale" options of the Scale and Repeat dialogs.
AKDictionary Transform(double coefficient, bool expanded, unsigned int count)
{
    AKDictionary record;
    record.SetValue("AbsCoeff", AKValueSetasFloat64(coefficient));
    record.SetValue("Expanded", AKValueSetasBool(expanded));
    record.SetValue("Reversed", AKValueSetasBool(false));
    record.SetValue("RepeatCount", AKValueSetasUInt(count));
    AKDictionary options;
    options.SetValue("ZxperScale", AKValueSetasAKDictionary(record));
    return options;
}

constexpr int kCmdZxperScale = 8296;
constexpr int kCmdZxperRepeat = 8297;

class QVUProcsTrackPartResults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.signal = SoundFixtures::Signal::Sine;
        recipe.frames = 3 * 44100;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mLongSound, recipe));
        recipe.frames = 44100;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mShortSound, recipe));
    }

    SoundFixtures::TempFolder mFolder;
    std::string const mLongSound = mFolder.File("long.wav");
    std::string const mShortSound = mFolder.File("short.wav");
};

TEST_F(QVUProcsTrackPartResults, ResultsBeyondThePlayableLimitAreRefusedAtEveryDoor)
{
    struct Door {
        char const* name;
        std::function<int(TwoTracks const&)> run;
    };
    std::string const longSound = mLongSound;
    Door const doors[] = {
        // Repeat x10 400 times: the copies grow past any double.
        {"Repeat x10 400 times",
         [](TwoTracks const& t) {
             return t.Command(kCmdZxperRepeat, t.mShort, {0.0, 2.0}, Transform(10.0, true, 400));
         }},
        {"Repeat x1 of a part near the limit",
         [](TwoTracks const& t) {
             return t.Command(kCmdZxperRepeat, t.mLong, {0.0, 6e9}, Transform(1.0, true, 2));
         }},
        // The transform Scale expands a part that stays within the limit
        // by a coefficient it accepts, and the track ends beyond it.
        {"Scale dialog x10",
         [](TwoTracks const& t) {
             return t.Command(kCmdZxperScale, t.mLong, {0.0, 2e9}, Transform(10.0, true, 1));
         }},
        {"scale word x2",
         [](TwoTracks const& t) { return _QX_commandOnTracks(t.mDocument, t.mLong, "scale", 1.0, 9e9, 0.0, 2.0); }},
        {"duplicate word",
         [](TwoTracks const& t) { return _QX_commandOnTracks(t.mDocument, t.mLong, "duplicate", 0.0, 6e9, 0.0, 0.0); }},
        {"silent word within its own limits",
         [](TwoTracks const& t) { return _QX_commandOnTracks(t.mDocument, t.mLong, "silent", 0.0, 0.0, 1.0, 5e9); }},
        // Only the long track goes too far: the short one, edited first,
        // goes back too.
        {"silent word on both tracks",
         [](TwoTracks const& t) {
             return _QX_commandOnTracks(t.mDocument, t.mSequence, "silent", 0.0, 0.0, 1.0, 5e9);
         }},
        {"pasteAt word",
         [](TwoTracks const& t) {
             EXPECT_EQ(_QX_commandOnTracks(t.mDocument, t.mLong, "copy", 0.0, 6e9, 0.0, 0.0), 0);
             return _QX_commandOnTracks(t.mDocument, t.mLong, "pasteAt", 0.0, 0.0, 1.0, 0.0);
         }},
        {"copy at",
         [](TwoTracks const& t) {
             return _QX_commandMoveAtOnTracks(t.mDocument, t.mLong, t.mDocument, t.mLong, 1, 0.0, 6e9, 1.0);
         }},
        {"insert sound 2e10 to 1e300",
         [longSound](TwoTracks const& t) {
             return _QX_insertTrackWithSound(t.mDocument, t.mShort, longSound.c_str(), 2e10, 1e300, 1.0);
         }},
        {"insert sound stretched to 1e300",
         [longSound](TwoTracks const& t) {
             return _QX_insertTrackWithSound(t.mDocument, t.mShort, longSound.c_str(), 0.0, 1e300, 1.0);
         }},
        {"insert sound to inf",
         [longSound](TwoTracks const& t) {
             return _QX_insertTrackWithSound(t.mDocument, t.mShort, longSound.c_str(), 0.0, kInf, 1.0);
         }},
        {"insert sound from NaN",
         [longSound](TwoTracks const& t) {
             return _QX_insertTrackWithSound(t.mDocument, t.mShort, longSound.c_str(), kNaN, 2.0, 1.0);
         }},
        {"insert sound after the long track",
         [longSound](TwoTracks const& t) {
             return _QX_insertTrackWithSound(t.mDocument, t.mLong, longSound.c_str(), 0.0, 2e9, -1.0);
         }},
        {"silent of NaN",
         [](TwoTracks const& t) { return _QX_commandOnTracks(t.mDocument, t.mShort, "silent", 0.0, 0.0, 1.0, kNaN); }},
        {"scale word by inf",
         [](TwoTracks const& t) { return _QX_commandOnTracks(t.mDocument, t.mShort, "scale", 0.0, 1.0, 0.0, kInf); }},
    };
    TwoTracks const tracks(mLongSound, mShortSound);
    ASSERT_EQ(tracks.Initial()[1].back().local.end, 9e9 + 3.0);
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        int const status = door.run(tracks);
        EXPECT_NE(status, 0);
        EXPECT_TRUE(status == kQVErrorGandlerWrongOption || status == kQVErrorUProcParamFloatWrong) << status;
        EXPECT_EQ(tracks.Now(), tracks.Initial());
    }

    // Within the limit, the same doors still act.
    EXPECT_EQ(tracks.Command(kCmdZxperRepeat, tracks.mShort, {0.0, 2.0}, Transform(10.0, true, 3)), 0);
    EXPECT_EQ(tracks.Now()[0].back().local.end, 4.0 + 2.0 * (10.0 + 100.0 + 1000.0));
    EXPECT_EQ(_QX_commandOnTracks(tracks.mDocument, tracks.mSequence, "silent", 0.0, 0.0, 1.0, 9.9e8), 0);
    EXPECT_EQ(tracks.Now()[1].back().local.end, 9e9 + 3.0 + 9.9e8);
}

// A paste whose length would take the tracks past the playable limit is
// refused by the rule the Paste... dialog asks before it offers Apply,
// whichever door copied what is pasted: a whole sequence through the
// generic copy (the C-style word; the command as the menu, the keys and the
// scripts run it) or cut, and a copy of track parts. The paste then run all
// the same is refused with the same reason, the tracks as they were.
TEST_F(QVUProcsTrackPartResults, APasteBeyondTheLimitIsRefusedBeforeItRunsWhateverCopiedIt)
{
    TwoTracks const tracks(mLongSound, mShortSound);
    auto const words = [&](char const* word, int object) {
        int const list[] = {tracks.mDocument, object};
        int* ids = nullptr;
        int count = 0;
        return _QX_commandOnDocument(tracks.mDocument, word, list, 2, &ids, &count);
    };
    struct Door {
        char const* name;
        std::function<int()> copy;
    };
    Door const doors[] = {
        {"copy word of the sequence", [&] { return words("copy", tracks.mSequence); }},
        {"Copy of the sequence as the menu runs it",
         [&] {
             QVDocument* const document = DocumentOf(tracks.mDocument);
             QVGandlerParam param(document);
             AKTreeSel selection(document->GetTree());
             selection.InitWithObject(document->GetTree()->GetObjectT<AKObject>(tracks.mSequence));
             param.GetTreeActionParam().WithTreeSel(selection);
             return QVGandler::sShared.DoCommand(kQVCmdID_EditCopy, param, QVGandlerDoor::kSelectionNoDialogs);
         }},
        {"cut word of a sequence of its own",
         [&] {
             int other = 0;
             EXPECT_EQ(_QX_createSequenceWithSound(tracks.mDocument, "Other", mShortSound.c_str(), &other), 0);
             return words("cut", other);
         }},
        {"copy word of track parts",
         [&] { return _QX_commandOnTracks(tracks.mDocument, tracks.mShort, "copy", 0.0, 2.0, 0.0, 0.0); }},
    };
    double const at = kQVPlayableTimeFar - 0.5;
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        ASSERT_EQ(door.copy(), 0);
        QVDocument* const document = DocumentOf(tracks.mDocument);
        AKTreeActionParam action(document->GetTree());
        action.WithTreeObject(document->GetTree()->GetObjectT<AKObject>(tracks.mShort));
        AKDictionary options;
        options.SetValue("Mode", AKValueSetasSInt(kQVInsertModeAt));
        options.SetValue("TimeAt", AKValueSetasFloat64(at));
        std::string const why = QVGandler::WhyTrackPartRefused(*QVGandler::TreeHandlerOf(document),
                                                               kQVCmdID_TrackPartPaste, action, options);
        EXPECT_NE(why.find("would end beyond"), std::string::npos) << "\"" << why << "\"";
        EXPECT_EQ(_QX_commandOnTracks(tracks.mDocument, tracks.mShort, "pasteAt", 0.0, 0.0, at, 0.0),
                  kQVErrorGandlerWrongOption);
        EXPECT_EQ(tracks.Now(), tracks.Initial());
    }
}

TEST_F(QVUProcsTrackPartResults, ASavedDocumentHoldsOnlyPlayableTimesAfterRefusals)
{
    std::string const path = mFolder.File("results.qvd");
    {
        TwoTracks const tracks(mLongSound, mShortSound);
        EXPECT_NE(tracks.Command(kCmdZxperRepeat, tracks.mShort, {0.0, 2.0}, Transform(10.0, true, 400)), 0);
        EXPECT_NE(_QX_insertTrackWithSound(tracks.mDocument, tracks.mShort, mLongSound.c_str(), 0.0, 1e300, 1.0), 0);
        ASSERT_EQ(_QX_saveAsDocument(tracks.mDocument, path.c_str(), 1), 0);
    }
    int document = 0;
    ASSERT_EQ(_QX_openDocument(path.c_str(), &document), 0);
    int* sequences = nullptr;
    int sequenceCount = 0;
    ASSERT_EQ(_QX_getDocumentSequences(document, &sequences, &sequenceCount), 0);
    ASSERT_EQ(sequenceCount, 1);
    int* ids = nullptr;
    int count = 0;
    ASSERT_EQ(_QX_getSubTracks(document, sequences[0], &ids, &count), 0);
    ASSERT_EQ(count, 2);
    std::vector<int> const tracks(ids, ids + count);
    for (int track : tracks)
        ExpectPlayable(Zones(document, track));
    EXPECT_EQ(Zones(document, tracks[0]).back().local.end, 4.0);
    EXPECT_EQ(_QX_closeDocument(document), 0);
}

// A document whose file holds zones with infinite times, times that are no
// number and times beyond the limit (as older versions saved them) opens
// with those zones left out and the person told; what is left is playable.
TEST_F(QVUProcsTrackPartResults, ADocumentWithUnplayableTimesOpensWithoutThem)
{
    std::string const path = mFolder.File("unplayable.qvd");
    {
        TwoTracks const tracks(mLongSound, mShortSound);
        QVObjectTrack* const track = DocumentOf(tracks.mDocument)->GetTree()->GetObjectT<QVObjectTrack>(tracks.mShort);
        ASSERT_NE(track, nullptr);
        QVTrackZoneArray zones = track->GetTrackZones();
        ASSERT_EQ(zones.Count(), 2u);
        QVTrackZone const sound = zones[0];
        auto push = [&](double begin, double end, double scale) {
            QVTrackZone zone = sound;
            zone.SetSourceTimeIntv({begin, end});
            zone.SetScale(scale);
            zones.Push(zone);
        };
        push(0.0, 1.0, kInf);
        push(0.0, kInf, 1.0);
        push(-1e300, 1.0, 1.0);
        push(0.0, 1.0, -kNaN);
        push(0.0, 1.0, 2e10);
        push(0.0, 1.0, 2.0);  // playable, and kept
        push(0.0, 2.0, 4e9);  // kept: the track then ends at 8e9 + 6
        push(0.0, 2.0, 4e9);  // would end beyond the limit, and is left out with all after it
        push(0.0, 1.0, 1.0);
        // Put in as a file would bring them, past the edits' checks.
        track->InitWithTrackZones(zones);
        ASSERT_EQ(_QX_saveAsDocument(tracks.mDocument, path.c_str(), 1), 0);
    }
    AKUserNotices::sShared.Take();
    int document = 0;
    ASSERT_EQ(_QX_openDocument(path.c_str(), &document), 0);
    int* sequences = nullptr;
    int sequenceCount = 0;
    ASSERT_EQ(_QX_getDocumentSequences(document, &sequences, &sequenceCount), 0);
    ASSERT_EQ(sequenceCount, 1);
    int* ids = nullptr;
    int count = 0;
    ASSERT_EQ(_QX_getSubTracks(document, sequences[0], &ids, &count), 0);
    ASSERT_EQ(count, 2);
    std::vector<Zone> const zones = Zones(document, ids[0]);
    ExpectPlayable(zones);
    ASSERT_EQ(zones.size(), 4u) << "the two sounds and the two playable zones";
    EXPECT_EQ(zones[2].scale, 2.0);
    EXPECT_EQ(zones[2].local.end, 6.0);
    EXPECT_EQ(zones[3].local.end, 8e9 + 6.0);
    ExpectPlayable(Zones(document, ids[1]));
    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 1u);
    // Named as the window numbers it (from 1), with its sequence.
    EXPECT_NE(notices[0].StdString().find("The track \"Track 1\" of the sequence \"S\" held 7 zones with times no "
                                          "track can play"),
              std::string::npos)
        << notices[0].StdString();
    EXPECT_EQ(_QX_closeDocument(document), 0);
}

}  // namespace
