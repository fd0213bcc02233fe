// Many sequences laid out side by side cost what the window shows, end to
// end: the built Orvel-Player on an X server of the test's own makes a great
// many sequences at once through a door that makes them, each over a sound
// of its own, while the window shows a few. The table's rows are the doors:
// the open of a document, New Sequences With Sounds and a drop of many
// files, the paste of a copy of every sequence, their duplicate and the
// undo of their delete (Select All chooses only with the inspector open,
// as for a person).
//
// For each door, the same is done with ten sequences first, then with many:
// the slates built and the waveform tiles drawn stay within what the window
// can show, each slate's tile drawn once before its sound loaded and once
// after at most, never again because other sounds loaded; once the sounds
// have loaded and the view is still, the memory held stays within twice
// that of the ten. The program tells its view's costs in its log
// (ORVEL_LOG_VIEW_COSTS) and each hold of its message thread (a late tick
// of its main-loop timer). For an optimised program the still view costs
// at most twice the processor share of the ten, and after Paste, Duplicate
// and the undo of a delete the thread is held half a second at most. The
// longest hold of the other doors is printed, not yet bounded (the open
// still reads the document and builds its objects on that thread; the
// other commands read the sounds' headers and make the sequences' objects
// in steps, the loop turning between them, but link the sequences and
// bring their slates in in one turn).
//
// Whatever the door, the view after it shows some of the sequences, with
// many no fewer than with ten (it is never left on empty layer while they
// stand elsewhere), and the document saved then holds every one of them;
// the slates of new sequences lie inside the layer's area (where a person
// can reach them), none held at the area's edge on another.
//
// ORVEL_TEST_MANY_SLATES sets the many: 2,000 by default, 300 in a build
// under the address sanitizer, where the program runs several times slower
// (the suite stays within minutes; the layer's own tests make more slates
// than it holds across, where 300 stay short of that).
// ORVEL_TEST_PLAYER_BINARY runs the table on an optimised program.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XdndDragSource.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SanitizedBuild.h"
#include "widgets/geometry/LGeoPlace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;
using ProgramSessionDumps::PanelLine;
using ProgramSessionDumps::ScreenRect;

constexpr int kManyByDefault = kSanitizedBuild ? 300 : 2000;
constexpr double kMostDoorHoldSeconds = 0.5;

int ManySequences()
{
    char const* many = std::getenv("ORVEL_TEST_MANY_SLATES");
    int const n = many != nullptr ? std::atoi(many) : 0;
    return n > 0 ? n : kManyByDefault;
}

// The view's costs as the program last logged them.
struct ViewCosts {
    unsigned int slates = 0;
    unsigned int built = 0;
    unsigned int shown = 0;
    unsigned long long tiles = 0;
};

bool LastViewCosts(std::string const& output, ViewCosts* costs)
{
    std::size_t const at = output.rfind("# VIEW: ");
    if (at == std::string::npos)
        return false;
    return std::sscanf(output.c_str() + at, "# VIEW: %u slates, %u built, %u shown, %llu tiles drawn", &costs->slates,
                       &costs->built, &costs->shown, &costs->tiles) == 4;
}

// Each slate shown draws the tile of its track once before its sound has
// loaded and once after, whatever else loads or ends loading meanwhile:
// the tiles the program drew stay within twice the slates shown before the
// door and after it (a slate here has one track, whose page fits one tile).
void ExpectTilesOfWhatChanged(ViewCosts const& before, ViewCosts const& after, std::string const& figures)
{
    EXPECT_LE(after.tiles, 2ull * (before.shown + after.shown))
        << "tiles drawn again for sounds that did not change: " << figures;
}

// The longest hold of the message thread the program logged from `from` on
// in its output, in seconds.
double LongestDoorHold(std::string const& output, std::size_t from)
{
    double longest = 0.0;
    char const key[] = "# MAIN THREAD: held ";
    for (std::size_t at = output.find(key, from); at != std::string::npos; at = output.find(key, at + 1))
        longest = std::max(longest, std::atof(output.c_str() + at + sizeof key - 1));
    return longest;
}

// The process's resident memory, in MB; 0 when it cannot be read.
double ResidentMB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// The processor time the process has used, in seconds.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    std::size_t const close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// What a door cost once its sequences stood still.
struct Measure {
    ViewCosts before;  // as the door found the view
    ViewCosts costs;
    double held = 0.0;
    double residentMB = 0.0;
    double idleShare = 0.0;  // of one processor
    int mostInView = 0;      // the slates the window can show at once
};

std::string Describe(Measure const& m)
{
    std::ostringstream text;
    text << m.costs.slates << " slates, " << m.costs.built << " built, " << m.costs.shown << " shown, " << m.costs.tiles
         << " tiles (" << m.before.shown << " shown, " << m.before.tiles << " tiles before the door); held " << m.held
         << " s; " << m.residentMB << " MB; idle " << 100.0 * m.idleShare << " % (window shows up to " << m.mostInView
         << ")";
    return text.str();
}

enum class Door { Open, NewSequencesWithSounds, Drop, Paste, Duplicate, UndoOfDelete };

struct DoorCase {
    char const* name;
    Door door;
    // The command itself holds the message thread past half a second at
    // 2,000 (it reads the document and makes the objects there, or links
    // the many sequences it made and brings their slates in at once): its
    // hold is printed, not bounded. The other doors' commands are short,
    // and what holds the thread after them is the view bringing the new
    // slates in.
    bool commandHolds;
};

class OrvelPlayerManySlates : public ProgramSequenceSession, public ::testing::WithParamInterface<DoorCase>
{
protected:
    // Layer units between the centres of two slates side by side.
    static constexpr double kPitch = 600.0;

    void SetUp() override
    {
        ProgramSequenceSession::SetUp();
        mEnvironment["ORVEL_LOG_VIEW_COSTS"] = "1";
    }

    // `count` sounds of a tenth of a second in a folder of their own.
    std::vector<fs::path> WriteSounds(std::string const& folder, int count)
    {
        fs::create_directories(mFolder / folder);
        std::vector<fs::path> paths;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/S%05d.wav", i);
            QVProvider* const sound = WriteSound(folder + name, 0.1);
            EXPECT_NE(sound, nullptr);
            if (sound == nullptr)
                break;
            mSounds.push_back(sound);
            paths.push_back(mFolder / (folder + name));
        }
        return paths;
    }

    // A document of `count` sequences, each over a sound of its own, their
    // slates side by side in one row from the view's left edge on (the
    // view shows the layer at scale 1); with none, an empty document. A
    // long row runs past the layer's area: the program holds those slates
    // at its edge, one on another, as it would those of a document written
    // elsewhere.
    void SaveRowDocument(std::string const& title, int count)
    {
        mMix = std::make_unique<MixDocument>();
        mSounds.clear();
        WriteSounds("sounds-" + title, count);
        for (std::size_t i = 0; i < mSounds.size(); ++i) {
            QVObjectSequence* const sequence = mMix->AddSequence(mSounds[i], 0.1, nullptr);
            ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre + (double(i) - 1.0) * kPitch, kLayerCentre);
        }
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 1.0);
        mDocument = SaveDocument(mMix->document, title);
    }

    // Whether the view logged that many sequence slates and the sounds of
    // `sounds` are loaded.
    bool Holds(unsigned int slates, unsigned int sounds) const
    {
        ViewCosts costs;
        return LastViewCosts(mProgram.Output(), &costs) && costs.slates == slates &&
               (sounds == 0 || SoundsLoaded(sounds));
    }

    // Makes `count` sequences through the door, in a program started for
    // it; the sounds loaded and the view logged with them.
    void MakeThroughDoor(Door door, int count)
    {
        mLap = std::chrono::steady_clock::now();
        std::string const title = "Many" + std::to_string(count);
        bool const fromDocument = door == Door::Open || door == Door::UndoOfDelete;
        bool const copies = door == Door::Paste || door == Door::Duplicate;
        int const inDocument = fromDocument ? count : copies ? count / 2 : 0;
        mOwn = inDocument;
        SaveRowDocument(title, inDocument);
        std::vector<fs::path> loose;
        if (door == Door::NewSequencesWithSounds || door == Door::Drop)
            loose = WriteSounds("loose-" + title, count);
        Lap("files");
        Launch(mDocument, title);
        if (IsSkipped() || HasFatalFailure())
            return;
        Lap("launch");
        ASSERT_TRUE(WaitNudging([&] { return Holds(inDocument, inDocument); }, 600s))
            << "the document's " << inDocument << " sequences and sounds: " << ProgramHarness::Tail(mOutput);
        // The view as the door finds it: the document's slates it shows,
        // once it has shown them. It logs its costs only once it drew all
        // it shows (never while a slate still waits to be brought in), and
        // under load that may be after the sounds have loaded: read before,
        // it tells none shown, and the tiles those slates draw would be
        // charged to the door.
        if (door != Door::Open && inDocument > 0) {
            ASSERT_TRUE(WaitNudging(
                [&] {
                    ViewCosts costs;
                    return LastViewCosts(mProgram.Output(), &costs) && costs.slates == unsigned(inDocument) &&
                           costs.shown > 0;
                },
                600s))
                << "the view shows none of the document's " << inDocument
                << " sequences: " << ProgramHarness::Tail(mOutput);
        }
        Lap("document-shown");
        // The door's own holds are counted from here: an open's from the
        // program's start.
        mDoorFrom = door == Door::Open ? 0 : mProgram.Output().size();
        mBefore = ViewCosts{};
        if (door != Door::Open)
            LastViewCosts(mProgram.Output(), &mBefore);
        unsigned int const made = static_cast<unsigned int>(count);
        // Copies play the sounds of their originals.
        unsigned int const sounds = copies ? unsigned(inDocument) : made;
        char last[32];
        std::snprintf(last, sizeof last, "S%05d.wav", count - 1);
        switch (door) {
        case Door::Open:
            Lap("door-made");
            return;
        case Door::NewSequencesWithSounds: {
            ASSERT_TRUE(OpenMenu("Tools")) << ComponentsText();
            ASSERT_TRUE(ChooseMenuItem("New Sequences With Sounds...")) << ComponentsText();
            ASSERT_TRUE(GoIntoFolderTypedInTheChooser("Load Sound-Files", mFolder / ("loose-" + title)));
            // A click on the first row, then Ctrl+A, chooses every file;
            // "Open" takes them.
            ComponentLine open;
            auto chosen = [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* button =
                    FindComponent(components, "TextButton", [](ComponentLine const& c) { return c.Text() == "Open"; });
                ComponentLine const* name = ProgramSessionDumps::FindControlOfLabel(components, "file:", "TextEditor");
                if (button != nullptr)
                    open = *button;
                return button != nullptr && name != nullptr && name->Text().find("S00000.wav") != std::string::npos &&
                       name->Text().find(last) != std::string::npos;
            };
            for (int attempt = 0; attempt < 5 && !chosen(); ++attempt) {
                ComponentLine first;
                ASSERT_TRUE(FindChooserRow("S00000.wav", &first)) << ComponentsText();
                ClickOn(first);
                XDoTool("key --clearmodifiers ctrl+a");
                WaitNudging(chosen, 10s);
            }
            ASSERT_TRUE(chosen()) << "the files are not all chosen:\n" << ComponentsText();
            ClickOn(open);
            break;
        }
        case Door::Drop: {
            PanelLine main;
            ASSERT_TRUE(WaitForPanels({{"CMainPanel", -1, &main}})) << PanelsText();
            XdndDragSource source(mXServer.Display());
            XdndDropResult const result =
                source.DropFiles(DefaultRootWindow(mDisplay->Get()), main.rect.CentreX(), main.rect.CentreY(), loose);
            ASSERT_TRUE(result.finished) << result.error;
            break;
        }
        case Door::Paste:
            ASSERT_NO_FATAL_FAILURE(SelectAllAnd("ctrl+c", "Copy"));
            TypeKeys("ctrl+v");
            break;
        case Door::Duplicate:
            ASSERT_NO_FATAL_FAILURE(SelectAllAnd("ctrl+d", "Duplicate"));
            break;
        case Door::UndoOfDelete:
            ASSERT_NO_FATAL_FAILURE(SelectAllAnd("Delete", "Delete"));
            ASSERT_TRUE(WaitNudging([&] { return Holds(0, inDocument); }, 600s))
                << "the sequences are not deleted: " << ProgramHarness::Tail(mOutput);
            TypeKeys("ctrl+z");
            break;
        }
        Lap("door-asked");
        ASSERT_TRUE(WaitNudging([&] { return Holds(made, sounds); }, 600s))
            << "no " << made << " sequences with their sounds: " << ProgramHarness::Tail(mOutput);
        Lap("door-made");
    }

    // Adds the time since the last lap to the phase times as that step.
    void Lap(char const* step)
    {
        auto const now = std::chrono::steady_clock::now();
        PhaseTimes::Add(step, now - mLap);
        mLap = now;
    }

    // The inspector opened (Ctrl+I: the view selects only while a user of
    // the selection is open), then Select All and `keys`, until the
    // program logs `command` run on the sequences, all of them chosen. Keys
    // typed while the inspector still opens may find nothing selected: they
    // are typed again, and a command that ran once has left nothing
    // selected to run on twice, or copies the same again.
    void SelectAllAnd(std::string const& keys, std::string const& command)
    {
        TypeKeys("ctrl+i");
        ASSERT_TRUE(WaitNudging([&] { return FindComponent(Components(), "CInspView") != nullptr; }, 60s))
            << "no inspector after Ctrl+I:\n"
            << ComponentsText();
        std::string const logged = "\"<list>\" " + command + ".";
        std::size_t const before = mProgram.CountInOutput(logged);
        bool ran = false;
        for (int attempt = 0; attempt < 5 && !ran; ++attempt) {
            TypeKeys("ctrl+a");
            TypeKeys(keys);
            ran = WaitNudging([&] { return mProgram.CountInOutput(logged) > before; }, 20s);
        }
        ASSERT_TRUE(ran) << "Select All and " << keys << " do not run " << command
                         << " on the sequences: " << ProgramHarness::Tail(mOutput);
    }

    // The program's log lines from the door on that tell its holds, with
    // the lines before each: what it did while it held its thread.
    std::string HoldsLogged() const
    {
        std::string const output = mProgram.Output();
        std::string lines;
        std::string previous;
        std::size_t at = mDoorFrom;
        while (at < output.size()) {
            std::size_t const end = std::min(output.find('\n', at), output.size());
            std::string const line = output.substr(at, end - at);
            if (line.rfind("# MAIN THREAD: held ", 0) == 0)
                lines += previous + "\n" + line + "\n";
            else if (line.rfind("# ", 0) == 0)
                previous = line;
            at = end + 1;
        }
        return lines;
    }

    // What the program costs now that its sequences stand still: the
    // view's last costs, its longest hold so far, its memory once two reads
    // a second apart agree within 2 %, and its processor share over the
    // next three seconds.
    Measure MeasureStill()
    {
        Measure m;
        double before = ResidentMB(mProgram.Pid());
        WaitNudging(
            [&] {
                std::this_thread::sleep_for(1s);
                double const now = ResidentMB(mProgram.Pid());
                bool const still = std::abs(now - before) <= 0.02 * before;
                before = now;
                return still;
            },
            120s);
        m.residentMB = before;
        double const cpu0 = ProcessorSeconds(mProgram.Pid());
        auto const t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(3s);
        double const cpu1 = ProcessorSeconds(mProgram.Pid());
        double const wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        m.idleShare = (cpu1 - cpu0) / wall;
        Lap("still");
        EXPECT_TRUE(LastViewCosts(mProgram.Output(), &m.costs));
        m.before = mBefore;
        m.held = LongestDoorHold(mProgram.Output(), mDoorFrom);
        // The most slates the window can show at once: its view over the
        // slates' size on screen, a partial one at each edge.
        std::vector<PanelLine> const panels = Panels();
        ScreenRect main, slate;
        for (PanelLine const& panel : panels) {
            if (panel.name == "CMainPanel")
                main = panel.rect;
            if (panel.name == "CSlateSequence" && slate.width == 0)
                slate = panel.rect;
        }
        if (slate.width > 0 && slate.height > 0)
            m.mostInView = (main.width / slate.width + 2) * (main.height / slate.height + 2);
        return m;
    }

    // The view shows some of the sequences, and the document saved now
    // holds `count` of them. When none is the document's own (whose slates
    // a long row stored past the layer's area), each slate lies inside that
    // area, none on the centre of another.
    void ExpectShownAndSaved(Measure const& m, int count, bool allPlaced)
    {
        EXPECT_GT(m.costs.shown, 0u) << "the view shows none of its " << m.costs.slates << " sequences";
        EXPECT_GT(m.costs.built, 0u);
        struct Slate {
            double x, y, hw, hh;
        };
        std::vector<Slate> slates;
        auto const look = [&](AKDictionary const& file) {
            slates.clear();
            LookAtSequences(file.GetValue(AKString("Objects")), [&](AKDictionary const& sequence) {
                double x = 0.0, y = 0.0, w = 0.0, h = 0.0, scale = 1.0;
                AKValueGetasFloat64(sequence.GetValue(AKString("UIPeer.Slate.PosX")), &x, false);
                AKValueGetasFloat64(sequence.GetValue(AKString("UIPeer.Slate.PosY")), &y, false);
                AKValueGetasFloat64(sequence.GetValue(AKString("UIPeer.Slate.SizeW")), &w, false);
                AKValueGetasFloat64(sequence.GetValue(AKString("UIPeer.Slate.SizeH")), &h, false);
                AKValueGetasFloat64(sequence.GetValue(AKString("UIPeer.Slate.Scale")), &scale, false);
                slates.push_back(Slate{x, y, 0.5 * w * scale, 0.5 * h * scale});
            });
            return slates.size() == std::size_t(count);
        };
        AKDictionary file;
        ASSERT_TRUE(SaveAndRead(look, &file)) << slates.size() << " sequences saved of " << count;
        Lap("saved");
        if (!allPlaced)
            return;
        int outside = 0;
        int onAnother = 0;
        std::set<std::pair<double, double>> centres;
        for (Slate const& s : slates) {
            if (s.x - s.hw < -0.5 || s.x + s.hw > kLGeoLayerSize + 0.5 || s.y - s.hh < -0.5 ||
                s.y + s.hh > kLGeoLayerSize + 0.5)
                ++outside;
            if (!centres.insert({s.x, s.y}).second)
                ++onAnother;
        }
        EXPECT_EQ(outside, 0) << "slates reaching past the layer's area";
        EXPECT_EQ(onAnother, 0) << "slates on the centre of another";
    }

    // Hands `take` each sequence ("Class" "sequenc") of a saved document's
    // objects.
    static void LookAtSequences(AKValue const& value, std::function<void(AKDictionary const&)> const& take)
    {
        if (value.IsAKDictionary()) {
            AKDictionary const& dictionary = AKValueGetasAKDictionary(value);
            AKString kind;
            if (AKValueGetasAKString(dictionary.GetValue(AKString("Class")), &kind) && kind.StdString() == "sequenc")
                take(dictionary);
            for (auto const& entry : dictionary.Entries())
                LookAtSequences(entry.second, take);
        } else if (value.IsAKValueArray()) {
            for (AKValue const& item : AKValueGetasAKValueArray(value))
                LookAtSequences(item, take);
        }
    }

    // Ctrl+Q, its question about changes not saved (a save that failed
    // leaves the door's) answered "Don't Save"; then nothing the test
    // started is left running. The wait looks for the question without
    // waiting for it: the program that has none ends meanwhile.
    void QuitWithoutSaving()
    {
        TypeKeys("ctrl+q");
        int status = -1;
        bool const endsOrAsks =
            WaitNudging([&] { return mProgram.WaitForExit(0ms, &status) || SaveQuestionShows(); }, 60s);
        ASSERT_TRUE(endsOrAsks) << "still running after Ctrl+Q: " << ProgramHarness::Tail(mOutput);
        if (mProgram.IsRunning()) {
            ASSERT_TRUE(ClickShown("TextButton", "Don't Save")) << ComponentsText();
        }
        ASSERT_TRUE(WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 60s))
            << "still running after Don't Save: " << ProgramHarness::Tail(mOutput) << mProgram.DescribeStillRunning();
        CheckNothingIsLeftAfterExit(status);
        Lap("quit");
    }

    std::vector<QVProvider*> mSounds;
    std::chrono::steady_clock::time_point mLap;
    std::size_t mDoorFrom = 0;
    ViewCosts mBefore;
    // How many of the sequences are the document's own.
    int mOwn = 0;
};

TEST_P(OrvelPlayerManySlates, CostsWhatTheWindowShows)
{
    Door const door = GetParam().door;
    int const many = ManySequences();

    MakeThroughDoor(door, 10);
    if (IsSkipped() || HasFatalFailure())
        return;
    Measure const few = MeasureStill();
    ExpectShownAndSaved(few, 10, mOwn == 0);
    ExpectTilesOfWhatChanged(few.before, few.costs, "10: " + Describe(few));
    QuitWithoutSaving();

    MakeThroughDoor(door, many);
    if (IsSkipped() || HasFatalFailure())
        return;
    Measure const lots = MeasureStill();
    SaveSnapshot(std::string("many-slates-") + GetParam().name + ".png");
    std::string const both = "\n  10: " + Describe(few) + "\n  " + std::to_string(many) + ": " + Describe(lots);
    std::cout << "[ costs ] " << GetParam().name << both << std::endl;

    ASSERT_GT(lots.mostInView, 0) << PanelsText();
    EXPECT_LE(lots.costs.built, unsigned(lots.mostInView)) << both;
    // A slate shown draws three tiles of its track, drawn again as its
    // sound loads.
    EXPECT_LE(lots.costs.tiles, 3ull * 4ull * unsigned(lots.mostInView)) << both;
    ExpectTilesOfWhatChanged(lots.before, lots.costs, both);
    EXPECT_LE(lots.residentMB, 2.0 * few.residentMB) << both;
    // The still view costs as little processor as with ten, for an
    // optimised program (the sanitizer's runs several times slower, and its
    // figures are printed). The longest hold from the door on is printed
    // with what the program did before each. Past a short command it stays
    // within half a second for an optimised program: the view brings the
    // many slates in over several frames, the main loop's turns between
    // them, not in one long frame. Where the command itself holds the
    // thread for seconds at 2,000, the hold is only printed.
    bool const optimised = !kSanitizedBuild || RunsAnotherProgram();
    if (optimised) {
        EXPECT_LE(lots.idleShare, 2.0 * few.idleShare) << both;
    }
    if (optimised && !GetParam().commandHolds) {
        EXPECT_LE(lots.held, kMostDoorHoldSeconds) << both << "\n" << HoldsLogged();
    }
    if (lots.held > kMostDoorHoldSeconds)
        std::cout << "[ holds ] " << GetParam().name << "\n" << HoldsLogged() << std::endl;
    ExpectShownAndSaved(lots, many, mOwn == 0);
    // Many placed leave the view no emptier than ten: it moved to where
    // they stand.
    EXPECT_GE(lots.costs.shown, few.costs.shown) << both << "\n" << ProgramHarness::Tail(mOutput);
    QuitWithoutSaving();
}

INSTANTIATE_TEST_SUITE_P(Doors, OrvelPlayerManySlates,
                         ::testing::Values(DoorCase{"Open", Door::Open, true},
                                           DoorCase{"NewSequencesWithSounds", Door::NewSequencesWithSounds, true},
                                           DoorCase{"Drop", Door::Drop, true}, DoorCase{"Paste", Door::Paste, false},
                                           DoorCase{"Duplicate", Door::Duplicate, false},
                                           DoorCase{"UndoOfDelete", Door::UndoOfDelete, false}),
                         [](::testing::TestParamInfo<DoorCase> const& info) { return std::string(info.param.name); });

}  // namespace
