// A click and the keys typed right after it, end to end: the built
// Orvel-Player on an X server of the test's own opens a document of three
// sequences stacked in the view ("Alpha", "Bravo", "Charlie", top down) with
// the inspector beside it. Each row clicks (a sequence's title in the view,
// a field of the inspector) and types keys whose effect depends on that click
// (a shortcut acting on the selection it made, a value it committed, text
// going into the field it focused), all in one burst, then reads the saved
// document back. The keys must act on the state after the click, whether the
// program reads the burst as it comes or all of it at once (it is stopped
// while the burst is sent, as a loaded machine leaves it without the
// processor).

#include "engine/objects/QVObjectSequence.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/ProcessStop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The sequences of a saved document: name, volume (dB) and mute, in the
// tree's order.
struct Saved {
    std::string name;
    double volume = 0.0;
    bool muted = false;
};

std::vector<Saved> SavedSequences(std::filesystem::path const& document)
{
    std::vector<Saved> sequences;
    ProgramSessionFiles::TakeSavedObject<QVObjectSequence>(document, [&](QVObjectSequence& sequence) {
        sequences.push_back({sequence.akmGetName().StdString(), sequence.GetUserVolume(), sequence.IsUserMute()});
        return false;
    });
    return sequences;
}

std::string Describe(std::vector<Saved> const& sequences)
{
    std::ostringstream text;
    for (Saved const& s : sequences)
        text << "\"" << s.name << "\" " << s.volume << " dB" << (s.muted ? " muted" : "") << "; ";
    return sequences.empty() ? "nothing saved" : text.str();
}

// Whether the sequences saved are those named, with those volumes, in any
// order; a name of "*" stands for any one name (a copy's).
bool Holds(std::vector<Saved> const& saved, std::vector<Saved> expected)
{
    if (saved.size() != expected.size())
        return false;
    for (Saved const& s : saved) {
        auto const match = std::find_if(expected.begin(), expected.end(), [&](Saved const& e) {
            return (e.name == s.name || e.name == "*") && e.volume == s.volume && e.muted == s.muted;
        });
        if (match == expected.end())
            return false;
        expected.erase(match);
    }
    return true;
}

// How the burst reaches the program: as it is sent, or all at once.
enum class Delivery { kAsSent, kAllAtOnce };

class OrvelPlayerClickThenKeys : public ProgramSequenceSession, public ::testing::WithParamInterface<Delivery>
{
protected:
    static constexpr char const* kVolume = "Volume (dB)";

    // Three sequences of one second stacked in the view, each 300 layer
    // units below the one before.
    void SaveStackedDocument()
    {
        mMix = std::make_unique<MixDocument>();
        char const* const names[] = {"Alpha", "Bravo", "Charlie"};
        for (int i = 0; i < 3; ++i) {
            QVProvider* const sound = WriteSound(std::string(names[i]) + ".wav", 1.0);
            ASSERT_NE(sound, nullptr);
            QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
            sequence->akmSetName(AKString(names[i]), false);
            ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre + 300.0 - 300.0 * i);
        }
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    // The title bars of the sequences' slates, top down.
    std::vector<PanelLine> SequenceTitles() const
    {
        std::vector<PanelLine> const panels = Panels();
        std::vector<PanelLine> titles;
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (panels[i].name != "CSlateSequence")
                continue;
            for (std::size_t k = i + 1; k < panels.size() && k < i + 4; ++k)
                if (panels[k].name == "CSmartTitleHandle" && panels[k].rect.width > 0) {
                    titles.push_back(panels[k]);
                    break;
                }
        }
        std::sort(titles.begin(), titles.end(),
                  [](PanelLine const& a, PanelLine const& b) { return a.rect.y < b.rect.y; });
        return titles;
    }

    static std::string ClickCommand(int x, int y)
    {
        return "mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1 ";
    }

    // Ctrl+I, then clicks on the lowest sequence's title until the
    // inspector shows it (a click while the view still moves beside the
    // column can miss), and a save: the rows start from a saved document.
    void InspectTheLowestSequence()
    {
        TypeKeys("ctrl+i");
        bool shown = false;
        for (int attempt = 0; attempt < 6 && !shown; ++attempt) {
            std::vector<PanelLine> titles;
            ASSERT_TRUE(WaitNudging([&] { return (titles = SequenceTitles()).size() == 3; }, 30s)) << PanelsText();
            ClickOnTitleBar(titles[2]);
            shown = WaitNudging([&] { return FieldText("Name") == "Charlie"; }, 5s);
        }
        ASSERT_TRUE(shown) << "the inspector does not show Charlie:\n" << ComponentsText() << PanelsText();
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
    }

    // The burst sent to the document window, as the row's delivery wants.
    void SendBurst(std::string const& burst)
    {
        std::string const commands = "windowfocus --sync " + std::to_string(mWindow) + " " + burst;
        if (GetParam() == Delivery::kAsSent) {
            XDoTool(commands);
            return;
        }
        ASSERT_TRUE(ProcessStop::StopAndWait(mProgram.Pid())) << "the program did not stop";
        std::string failure;
        bool const ran = RunXDo(commands, &failure);
        ASSERT_EQ(kill(mProgram.Pid(), SIGCONT), 0);
        ASSERT_TRUE(ran) << "xdotool " << commands << ": " << failure;
    }
};

TEST_P(OrvelPlayerClickThenKeys, KeysRightAfterAClickActOnWhatTheClickDid)
{
    ASSERT_NO_FATAL_FAILURE(SaveStackedDocument());
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // Each stroke is one press: the test stalled on a loaded machine between
    // a key's press and its release would have the server repeat the key.
    XAutoRepeatOff(mDisplay->Get());
    XSync(mDisplay->Get(), 0);
    // The inspector beside the view, on the lowest sequence ("Charlie"),
    // and the document saved.
    ASSERT_NO_FATAL_FAILURE(InspectTheLowestSequence());

    // Where each row clicks, found right before its burst: the title of
    // the sequence at that place from the top, once the view shows that many
    // (a sequence deleted may still show for a frame).
    auto const title = [&](std::size_t index, std::size_t shown) {
        return [this, index, shown] {
            std::vector<PanelLine> titles;
            EXPECT_TRUE(WaitNudging([&] { return (titles = SequenceTitles()).size() == shown; }, 30s)) << PanelsText();
            return titles.size() > index ? ClickCommand(TitleGripX(titles[index]), titles[index].rect.CentreY())
                                         : std::string();
        };
    };
    auto const control = [&](char const* label, char const* kind) {
        return [this, label, kind] {
            ComponentLine found;
            EXPECT_TRUE(WaitNudging(
                [&] {
                    std::vector<ComponentLine> const components = Components();
                    ComponentLine const* line = ProgramSessionDumps::FindControlOfLabel(components, label, kind);
                    if (line != nullptr)
                        found = *line;
                    return line != nullptr && line->rect.width > 0;
                },
                30s))
                << "no " << kind << " for " << label << ":\n"
                << ComponentsText();
            return ClickCommand(found.rect.CentreX(), found.rect.CentreY());
        };
    };
    // Every door at which a click changes what the keys right after it
    // act on. The rows go on from one another's saved document.
    struct Row {
        char const* doors;
        std::string inspected;  // the sequence the inspector shows first
        std::string typed;      // typed into its volume, not committed ("": none)
        std::function<std::string()> click;
        std::string keys;  // after the click, in xdotool's words
        std::vector<Saved> saved;
    };
    Row const rows[] = {
        {"a value typed, a click on another sequence's title, Ctrl+S: the value is saved",
         "Charlie",
         "-12",
         title(0, 3),
         "key --clearmodifiers ctrl+s",
         {{"Alpha", 0.0}, {"Bravo", 0.0}, {"Charlie", -12.0}}},
        {"a value typed, a click on another field of the inspector, Ctrl+S: the value is saved",
         "Alpha",
         "-9",
         control("Name", "TextEditor"),
         "key --clearmodifiers ctrl+s",
         {{"Alpha", -9.0}, {"Bravo", 0.0}, {"Charlie", -12.0}}},
        {"a click into a field, text typed, Tab, Ctrl+S: the text is the name saved",
         "Alpha",
         "",
         control("Name", "TextEditor"),
         "key --clearmodifiers ctrl+a o b o e Tab ctrl+s",
         {{"oboe", -9.0}, {"Bravo", 0.0}, {"Charlie", -12.0}}},
        {"a click on a switch of the inspector, Ctrl+S: the switch is saved",
         "oboe",
         "",
         control("Mute", "Button"),
         "key --clearmodifiers ctrl+s",
         {{"oboe", -9.0, true}, {"Bravo", 0.0}, {"Charlie", -12.0}}},
        {"a click on a sequence's title, Delete, Ctrl+S: that sequence is deleted",
         "oboe",
         "",
         title(1, 3),
         "key --clearmodifiers Delete ctrl+s",
         {{"oboe", -9.0, true}, {"Charlie", -12.0}}},
        {"a click on a sequence's title, Ctrl+D, Ctrl+S: that sequence is copied",
         "",
         "",
         title(1, 2),
         "key --clearmodifiers ctrl+d ctrl+s",
         {{"oboe", -9.0, true}, {"Charlie", -12.0}, {"*", -12.0}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.doors);
        if (!row.inspected.empty()) {
            ASSERT_TRUE(WaitNudging([&] { return FieldText("Name") == row.inspected; }, 30s))
                << "the inspector shows \"" << FieldText("Name") << "\":\n"
                << ComponentsText();
        }
        if (!row.typed.empty()) {
            ASSERT_NO_FATAL_FAILURE(TypeIntoFieldUncommitted(kVolume, row.typed));
        }
        std::string const click = row.click();
        ASSERT_FALSE(click.empty());
        ASSERT_NO_FATAL_FAILURE(SendBurst(click + row.keys));
        std::vector<Saved> saved;
        ASSERT_TRUE(WaitNudging(
            [&] {
                saved = SavedSequences(mDocument);
                return ShowsEditedMark(false) && Holds(saved, row.saved);
            },
            30s))
            << "saved: " << Describe(saved) << " wanted: " << Describe(row.saved)
            << (ShowsEditedMark(true) ? " (the document is marked edited)" : "") << "\n"
            << ProgramHarness::Tail(mOutput);
    }
    QuitAndCheckNothingIsLeft();
}

INSTANTIATE_TEST_SUITE_P(Deliveries, OrvelPlayerClickThenKeys,
                         ::testing::Values(Delivery::kAsSent, Delivery::kAllAtOnce),
                         [](::testing::TestParamInfo<Delivery> const& info) {
                             return info.param == Delivery::kAsSent ? std::string("AsSent") : std::string("AllAtOnce");
                         });

}  // namespace
