// Where the slates of commands land on a layer of hundreds of slates that
// fill the view: sounds dropped at each edge, new sequences from the menu,
// a new player, Duplicate, Paste and a Paste of several each make slates
// that cover no other slate, lie inside the layer, and that the view then
// moves to show whole; the slates there were keep their places. A redone
// Duplicate brings the copy back where it was placed; an undone delete
// brings the slate back clear of the others and in view. A slate that
// grows pushes those below it down.

#include "docview/layer/CLayerSlates.h"

#include "docview/host/CRenderer.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/geometry/LGeoPlace.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/RendererViewFixture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 12;
constexpr int kRows = 25;

// 300 sequences of one empty track each.
struct GridFixture {
    GridFixture()
    {
        QVTreeHandler* const h = BeginDocumentBuild(document);
        for (int i = 0; i < kColumns * kRows; ++i)
            sequences.push_back(NewSequenceOfEmptyTracks(h, ("Grid " + std::to_string(i)).c_str(), 1, &tracks));
        EndDocumentBuild(h);
    }
    ViewDocument document;
    std::vector<QVObjectSequence*> sequences;
    std::vector<QVObjectTrack*> tracks;
};

bool Overlap(AGRect const& a, AGRect const& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; }

// The pairs of frames, one of them new, that cover each other.
int CountCovering(std::vector<AGRect> const& made, std::map<AKNodeID, AGRect> const& before)
{
    int covering = 0;
    for (std::size_t i = 0; i < made.size(); ++i) {
        for (std::size_t j = i + 1; j < made.size(); ++j)
            covering += Overlap(made[i], made[j]) ? 1 : 0;
        for (auto const& [id, frame] : before)
            covering += Overlap(made[i], frame) ? 1 : 0;
    }
    return covering;
}

bool Inside(AGRect const& inner, AGRect const& outer)
{
    return inner.x1 >= outer.x1 - 1e-6 && inner.y1 >= outer.y1 - 1e-6 && inner.x2 <= outer.x2 + 1e-6 &&
           inner.y2 <= outer.y2 + 1e-6;
}

std::string Text(AGRect const& r)
{
    return std::to_string(r.x1) + ".." + std::to_string(r.x2) + " x " + std::to_string(r.y1) + ".." +
           std::to_string(r.y2);
}

// The view of 800 x 600 at zoom 0.5 full of the grid's slates, a strip of
// empty layer 20 units wide between them, around the layer's centre.
class CLayerSlatesPlacementTest : public RendererViewTest<GridFixture>
{
protected:
    CLayerSlatesPlacementTest() : RendererViewTest(AGRect{0, 0, 800, 600}) {}

    void SetUp() override
    {
        Refresh();
        ASSERT_EQ(Layer()->GetSlateCount(), static_cast<unsigned int>(kColumns * kRows));
        AGRect const frame = CSlatePlacement::FrameOf(*Layer()->GetSlate(0));
        mPitch = AGSize{frame.x2 - frame.x1 + kStrip, frame.y2 - frame.y1 + kStrip};
        for (int i = 0; i < kColumns * kRows; ++i) {
            double const column = i % kColumns - (kColumns - 1) / 2.0;
            double const row = i / kColumns - (kRows - 1) / 2.0;
            Layer()
                ->GetSlate(static_cast<unsigned int>(i))
                ->SetSlateOrigin(AGPoint{kCentre + column * mPitch.width, kCentre + row * mPitch.height});
        }
        Layer()->SetLayerCenter(AGPoint{kCentre, kCentre});
        Layer()->SetLayerZoomCoeff(0.5);
    }

    // The frames of the slates now, by node ID.
    std::map<AKNodeID, AGRect> Frames() const
    {
        std::map<AKNodeID, AGRect> frames;
        for (CSlateSequence* slate : Layer()->GetSequenceSlates())
            frames[slate->GetObjectID()] = CSlatePlacement::FrameOf(*slate);
        for (CSlateCursor* slate : Layer()->GetPlayerSlates())
            frames[slate->GetObjectID()] = CSlatePlacement::FrameOf(*slate);
        return frames;
    }

    // The new slate's frame covers none of the other slates'.
    static void ExpectCoversNoOther(AKNodeID id, AGRect const& frame, std::map<AKNodeID, AGRect> const& all)
    {
        for (auto const& [otherID, other] : all) {
            if (otherID != id) {
                EXPECT_FALSE(Overlap(frame, other)) << "new slate " << Text(frame) << " covers " << Text(other);
            }
        }
    }

    // Undoes the last command: the layer holds that many slates again.
    void UndoBackTo(size_t count)
    {
        QVGandlerParam undo = Param();
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
        Settle();
        ASSERT_EQ(Frames().size(), count);
    }

    // Frames until the layer stands still.
    void Settle()
    {
        for (int i = 0; i < 120; ++i) {
            services.now += 1.0 / 60.0;
            renderer.DoScheduleAll(services.now, 0);
        }
    }

    // A point of empty layer in a strip between two rows of slates, in
    // view, near that point of the view (fractions of its width and
    // height).
    AGPoint StripPoint(double fx, double fy) const
    {
        AGRect const v = Layer()->GetCurrentViewedBounds();
        AGPoint const near{v.x1 + fx * (v.x2 - v.x1), v.y1 + fy * (v.y2 - v.y1)};
        // The rows' centres lie at whole pitches from the layer's centre,
        // the strips half a pitch between.
        double const row = std::floor((near.y - kCentre) / mPitch.height);
        double best = kCentre;
        for (double r = row - 1.0; r <= row + 1.0; r += 1.0) {
            double const y = kCentre + (r + 0.5) * mPitch.height;
            if (y > v.y1 + 2.0 && y < v.y2 - 2.0 &&
                (best == kCentre || std::fabs(y - near.y) < std::fabs(best - near.y)))
                best = y;
        }
        return AGPoint{std::min(std::max(near.x, v.x1 + 2.0), v.x2 - 2.0), best};
    }

    bool DropSounds(AGPoint const& at, std::vector<std::string> const& names)
    {
        AKFilePathArray paths;
        for (std::string const& name : names) {
            EXPECT_TRUE(SoundFixtures::WriteSoundFile(mFolder.File(name), SoundFixtures::SoundRecipe{}));
            paths.Push(SoundFixtures::EnginePath(mFolder.File(name)));
        }
        AKDictionary parameters;
        parameters.SetValue(AKString("Type"), AKValueSetasAKString(AKString("SystemFiles")));
        parameters.SetValue(AKString("FilePaths"), AKValueSetasAKFilePathArray(paths));
        LDragSource const drag(AKString(""), parameters);
        AKString hint;
        Layer()->ListenToDragSource(nullptr, kLDragEnter, false, at, drag, hint);
        return Layer()->ListenToDragSource(nullptr, kLDragDrop, false, at, drag, hint);
    }

    QVGandlerParam Param(std::vector<AKObject*> const& selected = {})
    {
        QVGandlerParam param(&doc.document);
        ATObjectArray<AKObject> objects;
        for (AKObject* object : selected)
            objects.Push(object);
        if (!selected.empty())
            param.GetTreeActionParam().WithTreeObjects(objects);
        return param;
    }

    static constexpr double kCentre = kLGeoLayerSize / 2.0;
    static constexpr double kStrip = 20.0;
    AGSize mPitch{0.0, 0.0};
    SoundFixtures::TempFolder mFolder;
};

}  // namespace

TEST_F(CLayerSlatesPlacementTest, EveryDoorPutsItsNewSlatesApartAndTheViewShowsThemWhole)
{
    struct Door {
        char const* name;
        std::size_t made;
        std::function<void()> run;
    };
    AKObject* const middle = doc.sequences[(kRows / 2) * kColumns + kColumns / 2];
    Door const doors[] = {
        {"drop at the left edge", 1, [&] { EXPECT_TRUE(DropSounds(StripPoint(0.0, 0.5), {"left.wav"})); }},
        {"drop at the right edge", 1, [&] { EXPECT_TRUE(DropSounds(StripPoint(1.0, 0.5), {"right.wav"})); }},
        {"drop at the top edge", 1, [&] { EXPECT_TRUE(DropSounds(StripPoint(0.5, 1.0), {"top.wav"})); }},
        {"drop at the bottom edge", 1, [&] { EXPECT_TRUE(DropSounds(StripPoint(0.5, 0.0), {"bottom.wav"})); }},
        {"drop of three at a corner", 3,
         [&] {
             EXPECT_TRUE(DropSounds(StripPoint(1.0, 1.0), {"a.wav", "b.wav", "c.wav"}));
         }},
        {"new sequences from the menu", 2,
         [&] {
             AKFilePathArray paths;
             for (char const* name : {"m1.wav", "m2.wav"}) {
                 ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFolder.File(name), SoundFixtures::SoundRecipe{}));
                 paths.Push(SoundFixtures::EnginePath(mFolder.File(name)));
             }
             EXPECT_EQ(renderer.GetCommands().NewSequencesWithSounds(paths), 0);
         }},
        {"a new player", 1,
         [&] {
             QVGandlerParam param = Param();
             EXPECT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_CursorNew, param, QVGandlerDoor::kSelectionWithDialogs),
                       0);
         }},
        {"Duplicate", 1,
         [&] {
             QVGandlerParam param = Param({middle});
             EXPECT_EQ(QVGandler::sShared.DoCmd_EditDuplicate(param), 0);
         }},
        {"Paste", 1,
         [&] {
             QVGandlerParam copy = Param({middle});
             EXPECT_EQ(QVGandler::sShared.DoCmd_EditCopy(copy, nullptr), 0);
             QVGandlerParam paste = Param();
             EXPECT_EQ(QVGandler::sShared.DoCmd_EditPaste(paste, nullptr), 0);
         }},
        {"Paste of several", 3,
         [&] {
             QVGandlerParam copy = Param({middle, doc.sequences[(kRows / 2 + 1) * kColumns + kColumns / 2],
                                          doc.sequences[(kRows / 2 + 2) * kColumns + kColumns / 2]});
             EXPECT_EQ(QVGandler::sShared.DoCmd_EditCopy(copy, nullptr), 0);
             QVGandlerParam paste = Param();
             EXPECT_EQ(QVGandler::sShared.DoCmd_EditPaste(paste, nullptr), 0);
         }},
    };
    AGRect const area{0.0, 0.0, kLGeoLayerSize, kLGeoLayerSize};
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        // Each door on the full view as it was first.
        Layer()->SetLayerCenter(AGPoint{kCentre, kCentre});
        std::map<AKNodeID, AGRect> const before = Frames();
        door.run();
        Settle();
        std::map<AKNodeID, AGRect> const after = Frames();
        ASSERT_EQ(after.size(), before.size() + door.made);
        AGRect const view = Layer()->GetCurrentViewedBounds();
        for (auto const& [id, frame] : after) {
            auto const old = before.find(id);
            if (old != before.end()) {
                EXPECT_EQ(frame, old->second) << "a slate there was moved";
                continue;
            }
            EXPECT_TRUE(Inside(frame, view)) << "new slate " << Text(frame) << " out of the view " << Text(view);
            EXPECT_TRUE(Inside(frame, area)) << "new slate " << Text(frame) << " out of the layer";
            ExpectCoversNoOther(id, frame, after);
        }
        // Undone, the next door finds the grid as it was.
        ASSERT_NO_FATAL_FAILURE(UndoBackTo(before.size()));
    }
}

TEST_F(CLayerSlatesPlacementTest, MoreNewSequencesThanTheLayerHoldsAcrossStandApartInsideIt)
{
    // At the layer's least zoom the view holds a few rows of slates: as
    // many columns as that makes would reach past the layer's edge, where
    // the slates would be held, stacked on one another.
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFolder.File("many.wav"), SoundFixtures::SoundRecipe{}));
    AKFilePathArray paths;
    for (int i = 0; i < 1500; ++i)
        paths.Push(SoundFixtures::EnginePath(mFolder.File("many.wav")));
    std::map<AKNodeID, AGRect> const before = Frames();
    ASSERT_EQ(renderer.GetCommands().NewSequencesWithSounds(paths), 0);
    Settle();
    std::map<AKNodeID, AGRect> const after = Frames();
    ASSERT_EQ(after.size(), before.size() + paths.Count());
    AGRect const area{0.0, 0.0, kLGeoLayerSize, kLGeoLayerSize};
    std::vector<AGRect> made;
    for (auto const& [id, frame] : after) {
        if (before.count(id) == 0) {
            EXPECT_TRUE(Inside(frame, area)) << "new slate " << Text(frame) << " out of the layer";
            made.push_back(frame);
        }
    }
    int const covering = CountCovering(made, before);
    EXPECT_EQ(covering, 0) << "pairs of slates, one of them new, covering each other";
}

// Copies of every slate of the grid cannot keep the grid's arrangement
// beside it without covering it: they stand together as the slates of one
// command, inside the layer, covering no other slate and each other not,
// and the view shows the first of them whole, with the next ones beside
// and below it. Two copies of a slate pasted apart keep theirs.
TEST_F(CLayerSlatesPlacementTest, APasteOfManyCopiesStandsTogetherInsideTheLayerAndInView)
{
    std::vector<AKObject*> all(doc.sequences.begin(), doc.sequences.end());
    QVGandlerParam copy = Param(all);
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditCopy(copy, nullptr), 0);
    std::map<AKNodeID, AGRect> const before = Frames();
    QVGandlerParam paste = Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditPaste(paste, nullptr), 0);
    Settle();
    std::map<AKNodeID, AGRect> const after = Frames();
    ASSERT_EQ(after.size(), 2 * before.size());
    AGRect const area{0.0, 0.0, kLGeoLayerSize, kLGeoLayerSize};
    AGRect const view = Layer()->GetCurrentViewedBounds();
    std::vector<AGRect> made;
    AGRect box = kAGNullRect;
    for (auto const& [id, frame] : after) {
        auto const old = before.find(id);
        if (old != before.end()) {
            EXPECT_EQ(frame, old->second) << "a slate there was moved";
            continue;
        }
        EXPECT_TRUE(Inside(frame, area)) << "copy " << Text(frame) << " out of the layer";
        box = made.empty() ? frame
                           : AGRect{std::min(box.x1, frame.x1), std::min(box.y1, frame.y1), std::max(box.x2, frame.x2),
                                    std::max(box.y2, frame.y2)};
        made.push_back(frame);
    }
    int const covering = CountCovering(made, before);
    EXPECT_EQ(covering, 0) << "pairs of slates, one of them a copy, covering each other";
    // Together: the copies' box holds little more than their own frames.
    double const cells = static_cast<double>(made.size()) * (mPitch.width + 2.0 * kCLayerNewSlateGap) *
                         (mPitch.height + 2.0 * kCLayerNewSlateGap);
    EXPECT_LE((box.x2 - box.x1) * (box.y2 - box.y1), 2.0 * cells) << "the copies scattered over " << Text(box);
    std::size_t const seen = static_cast<std::size_t>(
        std::count_if(made.begin(), made.end(), [&](AGRect const& frame) { return Inside(frame, view); }));
    EXPECT_GT(seen, 1u) << "the view " << Text(view) << " shows no copy whole of those in " << Text(box);

    // Copies of two slates side by side at the grid's bottom edge keep
    // their arrangement: one move of both finds room below it.
    ASSERT_NO_FATAL_FAILURE(UndoBackTo(before.size()));
    AKObject* const first = doc.sequences.front();
    AKObject* const last = doc.sequences[1];
    QVGandlerParam copyTwo = Param({first, last});
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditCopy(copyTwo, nullptr), 0);
    QVGandlerParam pasteTwo = Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditPaste(pasteTwo, nullptr), 0);
    Settle();
    std::map<AKNodeID, AGRect> const two = Frames();
    std::vector<AGRect> copies;
    for (auto const& [id, frame] : two)
        if (before.count(id) == 0)
            copies.push_back(frame);
    ASSERT_EQ(copies.size(), 2u);
    AGRect const a = before.at(first->GetID());
    AGRect const b = before.at(last->GetID());
    EXPECT_NEAR(copies[1].x1 - copies[0].x1, b.x1 - a.x1, 1e-6)
        << "copies " << Text(copies[0]) << ", " << Text(copies[1]) << " of " << Text(a) << ", " << Text(b);
    EXPECT_NEAR(copies[1].y1 - copies[0].y1, b.y1 - a.y1, 1e-6);
}

TEST_F(CLayerSlatesPlacementTest, ARedoneDuplicateComesBackWhereItWasPlaced)
{
    AKObject* const middle = doc.sequences[(kRows / 2) * kColumns + kColumns / 2];
    std::map<AKNodeID, AGRect> const before = Frames();
    QVGandlerParam param = Param({middle});
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditDuplicate(param), 0);
    Settle();
    std::map<AKNodeID, AGRect> const placed = Frames();
    QVGandlerParam undo = Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    QVGandlerParam redo = Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRedo(redo), 0);
    Settle();
    std::map<AKNodeID, AGRect> const after = Frames();
    ASSERT_EQ(after.size(), before.size() + 1);
    auto const fresh = [&](std::map<AKNodeID, AGRect> const& frames) {
        for (auto const& [id, frame] : frames)
            if (before.count(id) == 0)
                return frame;
        return kAGNullRect;
    };
    AGRect const copy = fresh(after);
    EXPECT_EQ(copy, fresh(placed)) << "the redone copy is not where the duplicate stood";
    for (auto const& [id, frame] : after) {
        if (before.count(id) != 0) {
            EXPECT_FALSE(Overlap(copy, frame)) << "the redone copy " << Text(copy) << " covers " << Text(frame);
        }
    }
}

// A deleted slate brought back by Undo after its place was taken by another
// slate, or after the view moved away from it: it covers no other slate and
// the view shows it whole; the slates there were keep their places.
TEST_F(CLayerSlatesPlacementTest, AnUndoneDeleteBringsTheSlateBackApartAndInView)
{
    struct Case {
        char const* name;
        int victim;
        std::function<void(AGRect const& deleted)> meanwhile;
    };
    AKNodeID const neighbour = doc.sequences[(kRows / 2) * kColumns + kColumns / 2 + 1]->GetID();
    Case const cases[] = {
        {"its place taken by another slate", (kRows / 2) * kColumns + kColumns / 2,
         [&](AGRect const& deleted) {
             for (CSlateSequence* slate : Layer()->GetSequenceSlates())
                 if (slate->GetObjectID() == neighbour)
                     slate->SetSlateOrigin(AGPoint{(deleted.x1 + deleted.x2) * 0.5, (deleted.y1 + deleted.y2) * 0.5});
         }},
        {"the view moved away from it", (kRows / 2 + 3) * kColumns + kColumns / 2,
         [&](AGRect const&) {
             Layer()->SetLayerCenter(AGPoint{kCentre + 20.0 * mPitch.width, kCentre + 20.0 * mPitch.height});
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Layer()->SetLayerCenter(AGPoint{kCentre, kCentre});
        QVObjectSequence* const victim = doc.sequences[static_cast<size_t>(c.victim)];
        AKNodeID const id = victim->GetID();
        AGRect const deleted = Frames().at(id);
        QVGandlerParam del = Param({victim});
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditDelete(del), 0);
        Settle();
        ASSERT_EQ(Frames().count(id), 0u);
        c.meanwhile(deleted);
        std::map<AKNodeID, AGRect> const before = Frames();
        QVGandlerParam undo = Param();
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
        Settle();
        std::map<AKNodeID, AGRect> const after = Frames();
        ASSERT_EQ(after.count(id), 1u);
        AGRect const back = after.at(id);
        AGRect const view = Layer()->GetCurrentViewedBounds();
        EXPECT_TRUE(Inside(back, view)) << "the slate " << Text(back) << " out of the view " << Text(view);
        for (auto const& [otherID, other] : after) {
            if (otherID == id)
                continue;
            auto const old = before.find(otherID);
            ASSERT_NE(old, before.end());
            EXPECT_EQ(other, old->second) << "a slate there was moved";
            EXPECT_FALSE(Overlap(back, other)) << "the slate " << Text(back) << " covers " << Text(other);
        }
    }
}

// On a layer turned a sixth of a half turn, sounds dropped near the
// window's edges and a Duplicate of a slate near its corner make slates
// seen whole in the window, not cut by its edges, covering no other slate.
TEST_F(CLayerSlatesPlacementTest, OnATurnedLayerNewSlatesAreSeenWholeInTheWindow)
{
    double const turn = 3.14159265358979 / 6.0;
    AGRect const window{0.0, 0.0, 800.0, 600.0};
    // A point of the window on the layer, moved to the nearest strip.
    auto const stripAt = [&](double x, double y) {
        AGPoint const p = Layer()->ConvertCoordinatesFromWindow(AGPoint{x, y});
        double const row = std::round((p.y - kCentre) / mPitch.height - 0.5) + 0.5;
        return AGPoint{p.x, kCentre + row * mPitch.height};
    };
    auto const slateAt = [&](double x, double y) -> AKObject* {
        AGPoint const p = Layer()->ConvertCoordinatesFromWindow(AGPoint{x, y});
        for (CSlateSequence* slate : Layer()->GetSequenceSlates()) {
            AGRect const f = CSlatePlacement::FrameOf(*slate);
            if (p.x >= f.x1 && p.x <= f.x2 && p.y >= f.y1 && p.y <= f.y2)
                return slate->GetObject();
        }
        return nullptr;
    };
    struct Door {
        char const* name;
        std::function<void()> run;
    };
    Door const doors[] = {
        {"drop near the right edge", [&] { EXPECT_TRUE(DropSounds(stripAt(740.0, 300.0), {"r.wav"})); }},
        {"drop near the left edge", [&] { EXPECT_TRUE(DropSounds(stripAt(60.0, 300.0), {"l.wav"})); }},
        {"drop near the top right corner", [&] { EXPECT_TRUE(DropSounds(stripAt(720.0, 80.0), {"c.wav"})); }},
        {"drop near the bottom left corner", [&] { EXPECT_TRUE(DropSounds(stripAt(80.0, 520.0), {"d.wav"})); }},
        {"Duplicate of a slate at the top right corner",
         [&] {
             AKObject* const original = slateAt(760.0, 40.0);
             ASSERT_NE(original, nullptr);
             QVGandlerParam param = Param({original});
             EXPECT_EQ(QVGandler::sShared.DoCmd_EditDuplicate(param), 0);
         }},
    };
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        Layer()->SetLayerCenter(AGPoint{kCentre, kCentre});
        Layer()->SetLayerRotation(turn);
        Settle();
        std::map<AKNodeID, AGRect> const before = Frames();
        door.run();
        Settle();
        std::map<AKNodeID, AGRect> const after = Frames();
        ASSERT_EQ(after.size(), before.size() + 1);
        for (auto const& [id, frame] : after) {
            if (before.count(id) != 0)
                continue;
            for (AGPoint const& corner : {AGPoint{frame.x1, frame.y1}, AGPoint{frame.x2, frame.y1},
                                          AGPoint{frame.x1, frame.y2}, AGPoint{frame.x2, frame.y2}}) {
                AGPoint const seen = Layer()->ConvertCoordinatesForWindow(corner);
                EXPECT_TRUE(seen.x >= window.x1 && seen.x <= window.x2 && seen.y >= window.y1 && seen.y <= window.y2)
                    << "the new slate " << Text(frame) << " has its corner at " << seen.x << "," << seen.y
                    << " out of the window";
            }
            ExpectCoversNoOther(id, frame, after);
        }
        ASSERT_NO_FATAL_FAILURE(UndoBackTo(before.size()));
    }
}

// A track duplicated into its sequence makes the slate taller: the slates
// below it move down as far as it grew, those further below with them, so
// that none is covered; the slates beside and above keep their places.
TEST_F(CLayerSlatesPlacementTest, ASlateThatGrowsPushesTheSlatesBelowItDown)
{
    int const index = (kRows / 2) * kColumns + kColumns / 2;
    AKNodeID const grown = doc.sequences[static_cast<size_t>(index)]->GetID();
    std::map<AKNodeID, AGRect> const before = Frames();
    QVGandlerParam param = Param({doc.tracks[static_cast<size_t>(index)]});
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditDuplicate(param), 0);
    Settle();
    std::map<AKNodeID, AGRect> const after = Frames();
    ASSERT_EQ(after.size(), before.size());
    AGRect const was = before.at(grown);
    AGRect const now = after.at(grown);
    ASSERT_LT(now.y1, was.y1 - 1.0) << "the slate did not grow down";
    for (auto const& [id, frame] : after) {
        for (auto const& [otherID, other] : after) {
            if (otherID < id) {
                EXPECT_FALSE(Overlap(frame, other)) << Text(frame) << " covers " << Text(other);
            }
        }
        if (id == grown)
            continue;
        AGRect const old = before.at(id);
        bool const below = old.x1 < was.x2 && was.x1 < old.x2 && old.y2 <= was.y1;
        if (!below) {
            EXPECT_EQ(frame, old) << "a slate beside or above was moved";
        } else {
            EXPECT_DOUBLE_EQ(frame.x1, old.x1) << "a slate below moved sideways";
            EXPECT_LE(frame.y1, old.y1) << "a slate below moved up";
        }
    }
}
