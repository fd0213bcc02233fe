// The times a host gives the track-part commands through the C-style
// interface. A range that starts before 0 acts on its part from 0, exactly
// as the same command over that part would (cut always did); a range that
// lies wholly before 0 is refused. Times and durations beyond the playable
// limit are refused with the track left as it was, never stretched to a
// length where doubles no longer tell frames apart. Every zone of the track
// is compared, and one undo gives the content back.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/system/AKRandom.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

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

std::vector<Zone> Zones(int document, int track)
{
    std::vector<Zone> zones;
    QVDocument* const found = QVDocumentMgr::sShared.GetDocumentByID(static_cast<QVDocumentID>(document));
    QVObjectTrack* const object = found != nullptr ? found->GetTree()->GetObjectT<QVObjectTrack>(track) : nullptr;
    EXPECT_NE(object, nullptr);
    if (object == nullptr)
        return zones;
    QVTrackZoneArray const& array = object->GetTrackZones();
    for (unsigned int i = 0; i < array.Count(); ++i) {
        QVTrackZone const& zone = array[i];
        zones.push_back({zone.GetProviderID(), zone.GetSourceTimeIntv(), zone.GetScale(), zone.GetLocalTimeIntv()});
    }
    return zones;
}

// A document whose one track holds four zones: the long sound over [0, 1],
// the short one over [1, 2], the long one again over [2, 4], then silence
// to 4.5.
class TrackDocument
{
public:
    TrackDocument(std::string const& longSound, std::string const& shortSound)
    {
        EXPECT_EQ(_QX_newDocument("Times", &mDocument), 0);
        EXPECT_EQ(_QX_createSequenceWithSound(mDocument, "S", longSound.c_str(), &mSequence), 0);
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(_QX_getSubTracks(mDocument, mSequence, &ids, &count), 0);
        mTrack = count == 1 ? ids[0] : 0;
        EXPECT_EQ(_QX_insertTrackWithSound(mDocument, mTrack, shortSound.c_str(), 0.0, 1.0, 1.0), 0);
        EXPECT_EQ(_QX_commandOnTracks(mDocument, mTrack, "silent", 0.0, 0.0, 4.0, 0.5), 0);
        mInitial = Zones(mDocument, mTrack);
        EXPECT_EQ(mInitial.size(), 4u);
    }
    ~TrackDocument() { EXPECT_EQ(_QX_closeDocument(mDocument), 0); }
    TrackDocument(TrackDocument const&) = delete;
    TrackDocument& operator=(TrackDocument const&) = delete;

    // Runs the word; the paste words first copy [1.25, 1.75] of the track,
    // so that what they find on the process's pasteboard does not depend on
    // the tests run before in the same process.
    int Run(char const* word, double begin, double end, double at, double value) const
    {
        if (std::string(word) == "pasteOn" || std::string(word) == "pasteAt") {
            EXPECT_EQ(_QX_commandOnTracks(mDocument, mTrack, "copy", 1.25, 1.75, 0.0, 0.0), 0);
        }
        // Mingle draws its pieces from the shared generator.
        akrand::randomInit(17);
        return _QX_commandOnTracks(mDocument, mTrack, word, begin, end, at, value);
    }
    std::vector<Zone> Now() const { return Zones(mDocument, mTrack); }
    std::vector<Zone> const& Initial() const { return mInitial; }
    int Undo() const { return _QX_commandOnDocument(mDocument, "undo", nullptr, 0, nullptr, nullptr); }

private:
    int mDocument = 0;
    int mSequence = 0;
    int mTrack = 0;
    std::vector<Zone> mInitial;
};

class QVUProcsTrackPartTimes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.signal = SoundFixtures::Signal::Sine;
        recipe.frames = 3 * 44100;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mLong, recipe));
        recipe.frames = 44100;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mShort, recipe));
    }

    SoundFixtures::TempFolder mFolder;
    std::string const mLong = mFolder.File("long.wav");
    std::string const mShort = mFolder.File("short.wav");
};

struct RangeWord {
    char const* word;
    double value;
};

// Every range word of the interface.
constexpr RangeWord kRangeWords[] = {{"cut", 0.0},     {"duplicate", 0.0}, {"remove", 0.0},
                                     {"crop", 0.0},    {"erase", 0.0},     {"scale", 2.0},
                                     {"reverse", 0.0}, {"mingle", 0.0},    {"pasteOn", 0.0}};

TEST_F(QVUProcsTrackPartTimes, ARangeFromBeforeZeroActsOnItsPartFromZero)
{
    for (RangeWord const& row : kRangeWords) {
        for (double const begin : {-0.5, -1e12}) {
            SCOPED_TRACE(std::string(row.word) + " from " + std::to_string(begin));
            TrackDocument const given(mLong, mShort);
            TrackDocument const reference(mLong, mShort);
            ASSERT_EQ(reference.Run(row.word, 0.0, 1.5, 0.0, row.value), 0);
            ASSERT_NE(reference.Now(), reference.Initial()) << "the reference edit changes the track";

            EXPECT_EQ(given.Run(row.word, begin, 1.5, 0.0, row.value), 0);
            EXPECT_EQ(given.Now(), reference.Now());
            ASSERT_EQ(given.Undo(), 0);
            EXPECT_EQ(given.Now(), given.Initial());
        }
    }
}

TEST_F(QVUProcsTrackPartTimes, ARangeWhollyBeforeZeroIsRefusedAndChangesNothing)
{
    TrackDocument const document(mLong, mShort);
    for (RangeWord const& row : kRangeWords) {
        for (AKTimeIntv const range : {AKTimeIntv{-2.0, -1.0}, AKTimeIntv{-2.0, 0.0}}) {
            SCOPED_TRACE(std::string(row.word) + " to " + std::to_string(range.end));
            // Paste names its refusal of an empty range as its own.
            int const refusal =
                std::string(row.word) == "pasteOn" ? kQVErrorGandlerWrongOption : kAKErrorTreeHandlerEmptyTreeSel;
            EXPECT_EQ(document.Run(row.word, range.beg, range.end, 0.0, row.value), refusal);
            EXPECT_EQ(document.Now(), document.Initial());
        }
    }
}

TEST_F(QVUProcsTrackPartTimes, TimesAndDurationsBeyondThePlayableLimitAreRefused)
{
    struct Case {
        char const* word;
        double begin, end, at, value;
    };
    Case const cases[] = {
        {"silent", 0.0, 0.0, 1.0, 9999999999999999.0},   // "Insert in Track(s)" with a huge duration
        {"silent", 0.0, 0.0, 9999999999999999.0, 1.0},   // silence inserted at a huge time
        {"silent", 0.0, 0.0, 1.0, 1.5e10},               //
        {"pasteAt", 0.0, 0.0, 9999999999999999.0, 0.0},  // "Paste" at a huge time
        {"pasteAt", 0.0, 0.0, 2e10, 0.0},                //
        {"erase", 1.0, 9999999999999999.0, 0.0, 0.0},    // a range to a huge end
        {"scale", 1.0, 2.0, 0.0, 1e12},                  // a part scaled far beyond the limit
        {"pasteOn", 1.0, 1e16, 0.0, 0.0},                //
    };
    TrackDocument const document(mLong, mShort);
    for (Case const& row : cases) {
        SCOPED_TRACE(std::string(row.word) + " " + std::to_string(row.begin) + ".." + std::to_string(row.end) + " at " +
                     std::to_string(row.at) + " value " + std::to_string(row.value));
        EXPECT_EQ(document.Run(row.word, row.begin, row.end, row.at, row.value), kQVErrorGandlerWrongOption);
        EXPECT_EQ(document.Now(), document.Initial());
    }

    // Within the limit the same commands still act, and stay exact.
    EXPECT_EQ(document.Run("silent", 0.0, 0.0, 1.0, 1e9), 0);
    std::vector<Zone> const zones = document.Now();
    ASSERT_EQ(zones.size(), 5u);
    EXPECT_EQ(zones[1].local.beg, 1.0);
    EXPECT_EQ(zones[1].local.end, 1e9 + 1.0);
    EXPECT_EQ(zones[4].local.end - zones[4].local.beg, 0.5) << "the last zone keeps its length";
    ASSERT_EQ(document.Undo(), 0);
    EXPECT_EQ(document.Now(), document.Initial());
}

}  // namespace
