// The inspector column in the running program, end to end: the built
// Orvel-Player on an X server and a JACK server of the test's own opens a
// saved document with one sequence; Ctrl+I shows the inspector beside the
// document view, a click on the sequence's slate inspects it, and what is
// typed into the inspector's fields (a name, a volume) or chosen in its
// popups (a track-part command) reaches the document: the files saved with
// Ctrl+S are read back, before and after Ctrl+Z. The tests that need no
// sound device run as rows of one started program (ProgramSharedSession),
// each on a copy of its own document opened from the lobby's window.

#include "tests/app/support/ProgramSharedSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::FindComponent;
using ProgramSessionDumps::FindControlOfLabel;

class OrvelPlayerInspector : public ProgramSharedSession
{
public:
    // The rows (each opens a copy of its document with OpenRowCopyOf and
    // leaves it saved).
    void ANameAndAVolumeTypedInTheInspectorAreSavedAndTheRenameIsUndone();
    void AShortWindowsColumnScrollsToThePluginBlocksLastButtons();
    void ReverseChosenInTheTimeSelectionPopupReversesTheSavedTracksAndIsUndone();
    void TheTracksMenuErasesTheTimeSelectionOfTheSelectedSequence();

    // The fixture document, and the same with its window short
    // (SaveRowDocuments).
    fs::path mFixture;
    fs::path mShortWindow;
};

// The saved volume of the object of that name, in dB; NaN when absent.
double SavedVolume(AKDictionary const& file, std::string const& name)
{
    double volume = NAN;
    if (AKDictionary const* object = ProgramSessionFiles::FindSavedObject(file, name))
        AKValueGetasFloat64(object->GetValue(AKString("State.Volume")), &volume, false);
    return volume;
}

// The zones of every track of a saved document, in document order: each as
// its source interval and scale (negative: played backwards). Sound numbers
// are given anew by each run of the program: they are not compared.
struct SavedZone {
    double begin = 0.0, end = 0.0, scale = 0.0;
    bool operator==(SavedZone const& other) const
    {
        return begin == other.begin && end == other.end && scale == other.scale;
    }
};

void CollectZones(AKValue const& value, std::vector<SavedZone>* zones)
{
    if (value.IsAKDictionary()) {
        AKDictionary const& dictionary = AKValueGetasAKDictionary(value);
        AKValue const& list = dictionary.GetValue(AKString("Zones"));
        if (list.IsAKValueArray()) {
            for (AKValue const& item : AKValueGetasAKValueArray(list)) {
                AKDictionary const& zone = AKValueGetasAKDictionary(item);
                SavedZone saved;
                AKValueGetasFloat64(zone.GetValue(AKString("beg")), &saved.begin, false);
                AKValueGetasFloat64(zone.GetValue(AKString("end")), &saved.end, false);
                AKValueGetasFloat64(zone.GetValue(AKString("scale")), &saved.scale, false);
                zones->push_back(saved);
            }
        }
        for (auto const& entry : dictionary.Entries())
            CollectZones(entry.second, zones);
    } else if (value.IsAKValueArray()) {
        for (AKValue const& item : AKValueGetasAKValueArray(value))
            CollectZones(item, zones);
    }
}

std::vector<SavedZone> SavedZones(AKDictionary const& file)
{
    std::vector<SavedZone> zones;
    CollectZones(file.GetValue(AKString("Objects")), &zones);
    return zones;
}

void OrvelPlayerInspector::ANameAndAVolumeTypedInTheInspectorAreSavedAndTheRenameIsUndone()
{
    ASSERT_TRUE(fs::is_regular_file(mFixture));
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mFixture, kTitle));
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());

    // A new name and Return: one edit, saved by Ctrl+S.
    ASSERT_NO_FATAL_FAILURE(TypeIntoField("Name", "Brass"));
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after a rename: " << ProgramHarness::Tail(mOutput);
    AKDictionary file;
    auto const named = [](std::string const& name) {
        return
            [name](AKDictionary const& saved) { return ProgramSessionFiles::FindSavedObject(saved, name) != nullptr; };
    };
    ASSERT_TRUE(SaveAndRead(named("Brass"), &file)) << "the new name was not saved: " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(ProgramSessionFiles::FindSavedObject(file, "Strings"), nullptr);

    // Ctrl+Z takes the rename back, in the inspector and in the next save.
    TypeKeys("ctrl+z");
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Name") == "Strings"; }, 30s))
        << "the name field shows \"" << FieldText("Name") << "\" after Ctrl+Z: " << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(SaveAndRead(named("Strings"), &file))
        << "the old name was not saved after Ctrl+Z: " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(ProgramSessionFiles::FindSavedObject(file, "Brass"), nullptr);

    // A volume above the range is clamped to 12 dB, shown once the
    // inspector's next idle pass has seen the change, and saved so.
    EXPECT_NEAR(SavedVolume(file, "Strings"), 0.0, 1e-9);
    ASSERT_NO_FATAL_FAILURE(TypeIntoField("Volume (dB)", "20"));
    EXPECT_TRUE(WaitNudging([&] { return FieldText("Volume (dB)") == "12.000"; }, 30s))
        << "the volume field shows \"" << FieldText("Volume (dB)") << "\"";
    SaveSnapshot("inspector-volume.png");
    ASSERT_TRUE(SaveAndRead([](AKDictionary const& saved) { return SavedVolume(saved, "Strings") == 12.0; }, &file))
        << "saved volume " << SavedVolume(file, "Strings") << ": " << ProgramHarness::Tail(mOutput);
}

// A window far shorter than the sequence's blocks: the wheel over the
// column scrolls it down until the plug-in block's Bypass and Show Window
// lines lie whole in it, and a field brought into view takes what is typed.
void OrvelPlayerInspector::AShortWindowsColumnScrollsToThePluginBlocksLastButtons()
{
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mShortWindow, kTitle));
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());

    using ProgramSessionDumps::ComponentLine;
    using ProgramSessionDumps::ScreenRect;
    auto const inside = [](ScreenRect const& r, ScreenRect const& column) {
        return r.width > 0 && r.x >= column.x && r.y >= column.y && r.x + r.width <= column.x + column.width &&
               r.y + r.height <= column.y + column.height;
    };
    ComponentLine column, bypass, show;
    auto const read = [&] {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* const c = FindComponent(components, "CInspView");
        ComponentLine const* const b = FindControlOfLabel(components, "Bypass", "ToggleButton");
        ComponentLine const* const s =
            FindComponent(components, "TextButton", [](ComponentLine const& l) { return l.Text() == "Show Window"; });
        if (c == nullptr || b == nullptr || s == nullptr)
            return false;
        column = *c;
        bypass = *b;
        show = *s;
        return true;
    };
    ASSERT_TRUE(WaitNudging(read, 30s)) << ComponentsText();
    ASSERT_LT(column.rect.height, 500) << "the window is not short";
    ASSERT_FALSE(inside(show.rect, column.rect)) << "Show Window is in view before any scrolling";

    // The wheel, a notch at a time over the column, until both lines show.
    MovePointerTo(column.rect.CentreX(), column.rect.y + column.rect.height / 3);
    bool reached = false;
    for (int notch = 0; notch < 60 && !reached; ++notch) {
        XDoTool("click 5");
        reached = WaitNudging(
            [&] { return read() && inside(bypass.rect, column.rect) && inside(show.rect, column.rect); }, 2s);
    }
    XWindowPixels const shot = GrabScreen();
    SaveSnapshot(shot, "inspector-short-window-scrolled.png");
    ASSERT_TRUE(reached) << "the column does not scroll to Bypass and Show Window:\n" << ComponentsText();

    // A field of the sequence's parameters, out of view at first, takes a
    // volume: saved.
    ASSERT_NO_FATAL_FAILURE(TypeIntoField("Volume (dB)", "6"));
    AKDictionary file;
    ASSERT_TRUE(SaveAndRead([](AKDictionary const& saved) { return SavedVolume(saved, "Strings") == 6.0; }, &file))
        << "saved volume " << SavedVolume(file, "Strings") << ": " << ProgramHarness::Tail(mOutput);
}

void OrvelPlayerInspector::ReverseChosenInTheTimeSelectionPopupReversesTheSavedTracksAndIsUndone()
{
    AKDictionary file;
    ASSERT_TRUE(ProgramSessionFiles::ReadDocument(mFixture, &file));
    std::vector<SavedZone> const original = SavedZones(file);
    ASSERT_EQ(original.size(), 1u);
    ASSERT_GT(original.front().scale, 0.0);
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mFixture, kTitle));
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());

    // The sequence selects its tracks: the Time-Selection rubric shows, and
    // its popup opens on a click, with its commands as menu items.
    ComponentLine popup;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* found = FindControlOfLabel(components, "Apply", "ComboBox");
            if (found != nullptr)
                popup = *found;
            return found != nullptr && found->Text() == "Commands";
        },
        30s))
        << "no command popup in the inspector:\n"
        << ComponentsText();
    ClickOn(popup);

    // Reverse, without a time selection, acts on the whole sequence: one
    // edit, saved by Ctrl+S with every zone played backwards.
    ASSERT_TRUE(ChooseMenuItem("Reverse")) << "Reverse could not be chosen in the popup:\n" << ComponentsText();
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after Reverse: " << ProgramHarness::Tail(mOutput);
    auto const reversed = [&](AKDictionary const& saved) {
        std::vector<SavedZone> const zones = SavedZones(saved);
        return !zones.empty() &&
               std::all_of(zones.begin(), zones.end(), [](SavedZone const& z) { return z.scale < 0.0; });
    };
    ASSERT_TRUE(SaveAndRead(reversed, &file)) << "the reversed zones were not saved: " << ProgramHarness::Tail(mOutput);
    std::vector<SavedZone> const afterReverse = SavedZones(file);
    ASSERT_EQ(afterReverse.size(), original.size());
    EXPECT_EQ(afterReverse.front().begin, original.front().begin);
    EXPECT_EQ(afterReverse.front().end, original.front().end);
    EXPECT_NEAR(afterReverse.front().scale, -original.front().scale, 1e-9);
    std::vector<ComponentLine> const components = Components();
    ComponentLine const* header = FindControlOfLabel(components, "Apply", "ComboBox");
    ASSERT_NE(header, nullptr) << ComponentsText();
    EXPECT_EQ(header->Text(), "Commands") << "the popup is not back on its header";

    // Ctrl+Z: the next save holds the tracks as they were.
    TypeKeys("ctrl+z");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after Ctrl+Z: " << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(SaveAndRead([&](AKDictionary const& saved) { return SavedZones(saved) == original; }, &file))
        << "the tracks saved after Ctrl+Z differ from the original: " << ProgramHarness::Tail(mOutput);
}

// A time as a field shows it ("1:02:03.500", "12.5"), in seconds; NaN
// when it does not read as one.
double SecondsOf(std::string const& text)
{
    double seconds = 0.0;
    std::size_t at = 0;
    while (true) {
        std::size_t const colon = text.find(':', at);
        std::string const part = text.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        char* end = nullptr;
        double const value = std::strtod(part.c_str(), &end);
        if (part.empty() || end == nullptr || *end != '\0')
            return NAN;
        seconds = seconds * 60.0 + value;
        if (colon == std::string::npos)
            return seconds;
        at = colon + 1;
    }
}

// A time selection set in the inspector on the selected sequence: the
// Tracks menu erases it, as the inspector's own commands would.
void OrvelPlayerInspector::TheTracksMenuErasesTheTimeSelectionOfTheSelectedSequence()
{
    AKDictionary file;
    ASSERT_TRUE(ProgramSessionFiles::ReadDocument(mFixture, &file));
    std::vector<SavedZone> const original = SavedZones(file);
    ASSERT_EQ(original.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(OpenRowCopyOf(mFixture, kTitle));
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    ASSERT_NO_FATAL_FAILURE(TypeIntoField("End", "0.8"));
    ASSERT_NO_FATAL_FAILURE(TypeIntoField("Begin", "0.2"));
    ASSERT_TRUE(
        WaitNudging([&] { return SecondsOf(FieldText("Begin")) == 0.2 && SecondsOf(FieldText("End")) == 0.8; }, 30s))
        << "the time selection is " << FieldText("Begin") << " - " << FieldText("End");

    // The menu of the row's own window's bar (the lobby's shows the same).
    ASSERT_TRUE(OpenMenu("Tracks")) << ComponentsText();
    SaveSnapshot("inspector-tracks-menu.png");
    ASSERT_TRUE(ChooseMenuItem("Erase Track Selection")) << "Erase could not be chosen:\n" << ComponentsText();
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after Erase: " << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(SaveAndRead([&](AKDictionary const& saved) { return SavedZones(saved) != original; }, &file))
        << "the saved tracks are unchanged: " << ProgramHarness::Tail(mOutput);
}

// The rows above in one started program (see ProgramSharedSession); a
// row's document is a copy of its own, which it leaves saved.
struct InspectorRow {
    char const* name;
    void (OrvelPlayerInspector::*body)();
};

InspectorRow const kInspectorRows[] = {
    {"ANameAndAVolumeTypedInTheInspectorAreSavedAndTheRenameIsUndone",
     &OrvelPlayerInspector::ANameAndAVolumeTypedInTheInspectorAreSavedAndTheRenameIsUndone},
    {"AShortWindowsColumnScrollsToThePluginBlocksLastButtons",
     &OrvelPlayerInspector::AShortWindowsColumnScrollsToThePluginBlocksLastButtons},
    {"ReverseChosenInTheTimeSelectionPopupReversesTheSavedTracksAndIsUndone",
     &OrvelPlayerInspector::ReverseChosenInTheTimeSelectionPopupReversesTheSavedTracksAndIsUndone},
    {"TheTracksMenuErasesTheTimeSelectionOfTheSelectedSequence",
     &OrvelPlayerInspector::TheTracksMenuErasesTheTimeSelectionOfTheSelectedSequence},
};

TEST_F(OrvelPlayerInspector, EachRowEditsItsOwnDocumentInTheInspector)
{
    // The short window's document first, kept aside: the fixture saved
    // after it is the lobby's, and both play the same sound file.
    SaveFixtureDocumentInWindow(40, 40, 1000, 420);
    mShortWindow = KeptAside("short-window");
    mFixture = SaveFixtureDocument();
    RunRows(
        std::vector<InspectorRow>(std::begin(kInspectorRows), std::end(kInspectorRows)),
        [](InspectorRow const& row) { return std::string(row.name); },
        [&](InspectorRow const& row) {
            ASSERT_NO_FATAL_FAILURE((this->*row.body)());
            ASSERT_NO_FATAL_FAILURE(CloseRowDocument(false));
        });
}

// The time of a playing player is rewritten on every idle pass: a time
// typed over its selected text is what the player jumps to.
TEST_F(OrvelPlayerInspector, ATimeTypedWhileThePlayerPlaysIsTheTimeItJumpsTo)
{
    ASSERT_NO_FATAL_FAILURE(SaveLongDocument(600.0, "Strings"));
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    ASSERT_NO_FATAL_FAILURE(InspectTheSequencesPlayer());

    // Played from 100 s on, over OSC to the player by the node ID its
    // Object rubric shows: the field follows the player.
    long const id = std::lround(std::atof(FieldText("ID").c_str()));
    ASSERT_GT(id, 0) << "no ID in the Object rubric: \"" << FieldText("ID") << "\"";
    for (std::string const& arguments :
         {"sisf player " + std::to_string(id) + " time 100", "sisi player " + std::to_string(id) + " play 1"}) {
        std::string failure;
        ASSERT_TRUE(SendOsc(arguments, &failure)) << arguments << ": " << failure;
    }
    ASSERT_TRUE(WaitNudging([&] { return SecondsOf(FieldText("Time (sec)")) > 100.0; }, 30s))
        << "the time field does not follow the playing player: \"" << FieldText("Time (sec)") << "\"\n"
        << ProgramHarness::Tail(mOutput);

    // Click, Ctrl+A and "2" while the field is rewritten: it reads "2",
    // and Return takes the player there.
    ASSERT_NO_FATAL_FAILURE(TypeIntoFieldUncommitted("Time (sec)", "2"));
    SaveSnapshot("inspector-time-typed.png");
    TypeKeys("Return");
    double shown = NAN;
    EXPECT_TRUE(WaitNudging(
        [&] {
            shown = SecondsOf(FieldText("Time (sec)"));
            return shown >= 2.0 && shown < 60.0;
        },
        30s))
        << "the player went to \"" << FieldText("Time (sec)") << "\", not to 2 s: " << ProgramHarness::Tail(mOutput);
    SaveSnapshot("inspector-time-jumped.png");

    QuitAndCheckNothingIsLeft();
}

}  // namespace
