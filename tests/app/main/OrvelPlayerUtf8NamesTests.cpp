// Sounds under names that Mac Roman cannot spell, end to end: "New Sequences
// With Sounds..." (the Tools menu) with the sound's whole path typed into
// the file browser, in a folder whose name is just as foreign. The sound
// loads, the sequence made of it lasts as long as the sound, its slate shows
// the file's own name, and the saved document keeps the sound's path and
// the sequence's name as the file's own.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SoundFixtures.h"

#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "foundation/files/AKFileSystemText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

// "Łódź ♫" and the folder "dźwięki 音".
std::string const kUtf8SoundName = "\xC5\x81\xC3\xB3"
                                   "d\xC5\xBA \xE2\x99\xAB";
std::string const kUtf8FolderName = "d\xC5\xBAwi\xC4\x99ki \xE9\x9F\xB3";

class OrvelPlayerUtf8Names : public ProgramSequenceSession
{
protected:
    std::size_t SequenceSlates()
    {
        std::size_t count = 0;
        for (ProgramSessionDumps::PanelLine const& panel : Panels())
            count += panel.name == "CSlateSequence" ? 1 : 0;
        return count;
    }
};

struct Utf8SavedSequence {
    std::string name;       // the file's own characters
    std::string soundPath;  // likewise
    double end = 0.0;       // the last zone's end
};

bool ReadUtf8SavedSequence(fs::path const& document, Utf8SavedSequence* saved)
{
    bool const named = ProgramSessionFiles::TakeSavedObject<QVObjectSequence>(document, [&](QVObjectSequence& s) {
        saved->name = AKSystemTextFromEnginePathText(s.akmGetName());
        return true;
    });
    bool const tracked = ProgramSessionFiles::TakeSavedObject<QVObjectTrack>(document, [&](QVObjectTrack& track) {
        QVProvider* provider = nullptr;
        AKString name;
        if (!track.ContainsUniqueProvider(&provider, &name, true) || provider == nullptr)
            return false;
        saved->soundPath = AKSystemTextFromEnginePathText(provider->GetPath().String());
        for (QVTrackZone const& zone : track.GetTrackZones())
            saved->end = std::max(saved->end, zone.GetLocalTimeIntv().end);
        return true;
    });
    return named && tracked;
}

}  // namespace

TEST_F(OrvelPlayerUtf8Names, ASoundUnderAForeignNameMakesASequenceThatPlaysAndShowsItsName)
{
    mMix = std::make_unique<MixDocument>();
    fs::create_directories(mFolder / kUtf8FolderName);
    std::string const sound = (mFolder / kUtf8FolderName / (kUtf8SoundName + ".wav")).string();
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = static_cast<unsigned long long>(1.5 * kMixRate);
    recipe.sampleRate = static_cast<int>(kMixRate);
    recipe.signal = SoundFixtures::Signal::Sine;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, recipe));
    ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
    mDocument = SaveDocument(mMix->document, kTitle);
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    ASSERT_TRUE(OpenMenu("Tools")) << ComponentsText();
    ASSERT_TRUE(ChooseMenuItem("New Sequences With Sounds...")) << ComponentsText();
    // The sound's whole path typed into the browser's file field: Return
    // goes to its folder and keeps its name, "Open" takes it.
    ASSERT_TRUE(WaitNudging([&] { return FieldHasTheKeys("file:"); }, 30s))
        << "no file browser, or its file field without the keys:\n"
        << ComponentsText();
    ASSERT_TRUE(ReplaceTheChooserName(sound));
    XDoTool("key --clearmodifiers Return");
    // Return takes the file (or shows it chosen in its folder, for "Open").
    bool taken = false;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* name = ProgramSessionDumps::FindControlOfLabel(components, "file:", "TextEditor");
            if (name == nullptr) {
                taken = true;
                return true;
            }
            ComponentLine const* open =
                FindComponent(components, "TextButton", [](ComponentLine const& c) { return c.Text() == "Open"; });
            if (open == nullptr || name->Text() != kUtf8SoundName + ".wav")
                return false;
            SaveSnapshot("utf8-names-chosen.png");
            ClickOn(*open);
            return false;
        },
        30s))
        << "the browser did not take the path typed:\n"
        << ComponentsText();
    ASSERT_TRUE(taken);

    // The sound loads and one sequence shows.
    ASSERT_TRUE(WaitNudging([&] { return SequenceSlates() == 1 && SoundsLoaded(1); }, 60s))
        << PanelsText() << ProgramHarness::Tail(mOutput);
    SaveSnapshot("utf8-names-slate.png");
    std::string const output = mProgram.Output();
    EXPECT_EQ(output.find("-576"), std::string::npos) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(output.find("Can't open"), std::string::npos) << ProgramHarness::Tail(mOutput);

    // Saved: the sequence lasts as long as the sound and keeps its names.
    TypeKeys("ctrl+s");
    Utf8SavedSequence saved;
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && ReadUtf8SavedSequence(mDocument, &saved); }, 30s))
        << "the saved document holds no sequence of the sound: " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(saved.name, kUtf8SoundName);
    EXPECT_EQ(saved.soundPath, sound);
    EXPECT_NEAR(saved.end, 1.5, 1e-3);
    QuitAndCheckNothingIsLeft();
}
