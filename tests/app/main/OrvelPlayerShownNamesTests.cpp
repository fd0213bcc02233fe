// Names beyond Mac Roman as a person sees and edits them, end to end: a
// document "Łódź 音 ♫" whose sequence "Łódź" (made from a file's name)
// plays the sound "Łódź 音 ♫.wav". Its window title, its item in the Window
// menu, the question before closing it, the alert about a document of such
// a name that fails to open and the Loaded Sounds list show those
// characters, never the engine's escapes, and draw each of them, "音" (which
// the program's font lacks) as the glyph of a font that has it, never as a
// box; "Łódź" renamed "Łódź 2" in the
// inspector keeps every letter in the field and in the saved document.
// Documents whose names are not UTF-8, named on the command line, open with
// the ones after them, and their titles and Open Recent entries show a
// replacement character for each such byte.

#include "tests/app/support/GlyphInk.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SoundFixtures.h"

#include "foundation/files/AKFileSystemText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

// "Łódź 音 ♫": Polish letters Mac Roman lacks, a CJK character, a music sign.
std::string const kShownName = "\xC5\x81\xC3\xB3"
                               "d\xC5\xBA \xE9\x9F\xB3 \xE2\x99\xAB";
// "Łódź".
std::string const kSequenceName = "\xC5\x81\xC3\xB3"
                                  "d\xC5\xBA";

class OrvelPlayerShownNames : public ProgramSequenceSession
{
protected:
    // The document <title>.qvd: one sequence named kSequenceName, as one
    // made from a file of that name is, of one track playing one second of
    // the sound kShownName.wav, with a player.
    void SaveForeignDocument(std::string const& title)
    {
        mMix = std::make_unique<MixDocument>();
        std::string const sound = (mFolder / (kShownName + ".wav")).string();
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = static_cast<unsigned long long>(kMixRate);
        recipe.sampleRate = static_cast<int>(kMixRate);
        recipe.signal = SoundFixtures::Signal::Sine;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, recipe));
        QVProvider* const provider = QVProviderMgr::sShared.RegisterProvider(SoundFixtures::EnginePath(sound));
        ASSERT_NE(provider, nullptr);
        ASSERT_EQ(provider->LoadSoundSync(), 0);
        mMix->sounds.push_back(provider);
        QVObjectSequence* const sequence = mMix->AddSequence(provider, 1.0, nullptr);
        sequence->akmSetName(AKEnginePathTextFromSystemText(kSequenceName), false);
        ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, title);
    }

    // Waits for an alert holding that text to show, drawn on the screen:
    // most of its box light, as the alerts are drawn.
    bool WaitForAlertDrawn(std::string const& text)
    {
        return WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* alert = FindComponent(components, "JCAlertWindow");
                if (alert == nullptr || ComponentsText().find(text) == std::string::npos)
                    return false;
                std::vector<uint32_t> const pixels = GrabRegion(alert->rect);
                std::size_t light = 0;
                for (uint32_t const pixel : pixels)
                    light += ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 && (pixel & 0xFF) > 200;
                return !pixels.empty() && light * 2 > pixels.size();
            },
            60s);
    }

    // Whether the region of the screen shows "音" drawn from a font that has
    // it rather than the box of the program's font (DejaVu Sans); the grab
    // goes to the snapshot of that name.
    ::testing::AssertionResult ShowsIdeograph(ScreenRect const& region, std::string const& snapshot)
    {
        unsigned int const ideograph = 0x97F3;
        std::string sansFile, ideographFile;
        int sansIndex = 0, ideographIndex = 0;
        GlyphInk::Face sans, fallback;
        if (!GlyphInk::FindFont("DejaVu Sans", 0, &sansFile, &sansIndex) || !sans.Open(sansFile, sansIndex))
            return ::testing::AssertionFailure() << "DejaVu Sans is not installed";
        if (!GlyphInk::FindFont("DejaVu Sans", ideograph, &ideographFile, &ideographIndex) ||
            !fallback.Open(ideographFile, ideographIndex))
            return ::testing::AssertionFailure() << "no installed font has 音 (scripts/install-deps.sh installs one)";
        double glyph = 0.0, box = 0.0;
        XWindowPixels shot;
        bool const shown = WaitForScreen(
            [&](XWindowPixels const& screen) {
                GlyphInk::Mask const ink = GlyphInk::InkOf(screen, region.x, region.y, region.width, region.height);
                glyph = GlyphInk::BestMatch(ink, fallback, fallback.GlyphOf(ideograph));
                box = GlyphInk::BestMatch(ink, sans, 0);
                return glyph >= 0.6 && glyph >= box + 0.1;
            },
            &shot, 20s);
        SaveSnapshot(shot, snapshot);
        if (shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the region " << region.x << "," << region.y << " " << region.width << "x" << region.height
               << " matches 音 by " << glyph << " and the missing-glyph box by " << box;
    }

    ScreenRect AlertRect()
    {
        ComponentLine const* alert = nullptr;
        std::vector<ComponentLine> const components = Components();
        alert = FindComponent(components, "JCAlertWindow");
        return alert != nullptr ? alert->rect : ScreenRect{};
    }

    // Clicks the alert's button of that text.
    void PressAlertButton(std::string const& text)
    {
        ComponentLine button;
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* line =
                    FindComponent(components, "TextButton", [&](ComponentLine const& c) { return c.Text() == text; });
                if (line != nullptr)
                    button = *line;
                return line != nullptr;
            },
            30s))
            << "no button " << text << ":\n"
            << ComponentsText();
        ClickOn(button);
    }
};

// The name the saved document gives its only sequence, as the system's
// text; "?" when it holds none.
std::string SavedSequenceName(fs::path const& document)
{
    std::string name = "?";
    ProgramSessionFiles::TakeSavedObject<QVObjectSequence>(document, [&](QVObjectSequence& sequence) {
        name = AKSystemTextFromEnginePathText(sequence.akmGetName());
        return true;
    });
    return name;
}

TEST_F(OrvelPlayerShownNames, TitleWindowMenuQuestionsAlertsAndLoadedSoundsShowTheNamesOwnCharacters)
{
    ASSERT_NO_FATAL_FAILURE(SaveForeignDocument(kShownName));
    // Named after it on the command line, a file of such a name that is no
    // document: its alert names it.
    std::string const broken = kShownName + " broken";
    std::ofstream(mFolder / (broken + ".qvd")) << "garbage";
    mMoreDocuments.push_back(mFolder / (broken + ".qvd"));
    // The window's title is the document's name as the file has it.
    Launch(mDocument, kShownName);
    if (IsSkipped() || HasFatalFailure())
        return;

    std::string const failure = "Failed to open the document \"" + broken + "\".";
    ASSERT_TRUE(WaitForAlertDrawn(failure)) << "no alert naming the broken document:\n"
                                            << ComponentsText() << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(ShowsIdeograph(AlertRect(), "shown-names-failure-alert.png"));
    ASSERT_NO_FATAL_FAILURE(PressAlertButton("Ok"));
    ASSERT_TRUE(WaitNudging([&] { return ComponentsText().find(failure) == std::string::npos; }, 30s))
        << ComponentsText();

    // A change, then Ctrl+W in the document's window: the question names
    // the document; Cancel keeps it open.
    TypeKeys("ctrl+k");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+w");
    std::string const question = "\"" + kShownName + "\" before closing ?";
    ASSERT_TRUE(WaitForAlertDrawn(question)) << "no question naming the document:\n" << ComponentsText();
    EXPECT_TRUE(ShowsIdeograph(AlertRect(), "shown-names-close-question.png"));
    ASSERT_NO_FATAL_FAILURE(PressAlertButton("Cancel"));
    ASSERT_TRUE(WaitNudging([&] { return ComponentsText().find(question) == std::string::npos; }, 30s))
        << ComponentsText();

    // The Window menu lists the document by its title (with the edited
    // mark); Loaded Sounds from the same menu lists the sound by its name
    // and its path.
    ASSERT_TRUE(OpenMenu("Window")) << ComponentsText();
    ComponentLine item;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* line =
                FindComponent(components, "PopupMenu::HelperClasses::ItemComponent", [](ComponentLine const& c) {
                    return c.Text() == kShownName || c.Text() == "*" + kShownName;
                });
            if (line != nullptr)
                item = *line;
            return line != nullptr;
        },
        30s))
        << "the Window menu does not list the document by its title:\n"
        << ComponentsText();
    EXPECT_TRUE(ShowsIdeograph(item.rect, "shown-names-window-menu.png"));
    ASSERT_TRUE(ChooseMenuItem("Loaded Sounds...")) << ComponentsText();
    std::string const soundPath = (mFolder / (kShownName + ".wav")).string();
    ComponentLine sounds;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* table =
                FindComponent(components, "TableListBox", [&](ComponentLine const& c) { return c.Shows(soundPath); });
            if (table != nullptr)
                sounds = *table;
            return table != nullptr;
        },
        30s))
        << "Loaded Sounds does not show the sound's path:\n"
        << ComponentsText();
    EXPECT_TRUE(sounds.Shows(kShownName)) << ComponentsText();
    Window list = 0;
    EXPECT_TRUE(FindWindow("Loaded Sounds", &list));
    // Its first rows, once its window is drawn and still.
    ScreenRect const rows{sounds.rect.x, sounds.rect.y, sounds.rect.width, std::min(sounds.rect.height, 60)};
    EXPECT_TRUE(WaitForRegionStill(rows));
    EXPECT_TRUE(ShowsIdeograph(rows, "shown-names-loaded-sounds.png"));

    // Saved, the document quits without a question.
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
}

// On a desktop the window manager draws the title: "音" there too is the
// glyph of a font that has it; and so it is in the sounds drawer of the
// document view, which draws its own text.
TEST_F(OrvelPlayerShownNames, TheTitleBarAndTheSoundsDrawerDrawEveryCharacterOfTheName)
{
    ASSERT_NO_FATAL_FAILURE(SaveForeignDocument(kShownName));
    mWindowManager = true;
    Launch(mDocument, kShownName);
    if (IsSkipped() || HasFatalFailure())
        return;
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(mDisplay->Geometry(mWindow, &x, &y, &width, &height));
    // The frame's title bar stands right above the window.
    int const bar = std::min(y, 20);
    ASSERT_GT(bar, 8) << "the window has no title bar above it";
    EXPECT_TRUE(ShowsIdeograph(ScreenRect{x, y - bar, width, bar}, "shown-names-title-bar.png"));

    // The sounds opener (tooltip 6) slides the drawer in; its first row
    // names the sound.
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 60s)) << ProgramHarness::Tail(mOutput);
    PanelLine opener, list;
    ASSERT_TRUE(WaitForPanels({{"LButtonPush", 6, &opener}})) << PanelsText();
    ClickAt(opener.rect.CentreX(), opener.rect.CentreY());
    ASSERT_TRUE(WaitNudging(
        [&] {
            return ShowsPanels({{"CInternalList", -1, &list}});
        },
        30s))
        << "the sounds drawer did not open:\n"
        << PanelsText();
    // The pointer leaves the window, and the opener's tip goes with it.
    MovePointerTo(1270, 600);
    ASSERT_TRUE(WaitForRegionStill(list.rect)) << "the sounds drawer does not come to rest";
    ASSERT_TRUE(ShowsPanels({{"CInternalList", -1, &list}}));
    EXPECT_TRUE(ShowsIdeograph(ScreenRect{list.rect.x, list.rect.y, list.rect.width, std::min(list.rect.height, 32)},
                               "shown-names-sounds-drawer.png"));
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerShownNames, ANameMadeFromAFileKeepsItsLettersWhenTextIsAddedInTheInspector)
{
    ASSERT_NO_FATAL_FAILURE(SaveForeignDocument(kTitle));
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence(kSequenceName));

    // " 2" typed at the end of the name, then Return: one rename, which
    // touches none of the letters before.
    std::vector<ComponentLine> const components = Components();
    ComponentLine const* field = ProgramSessionDumps::FindControlOfLabel(components, "Name", "TextEditor");
    ASSERT_NE(field, nullptr) << ComponentsText();
    ClickOn(*field);
    TypeKeys("End");
    TypeText(" 2");
    std::string const renamed = kSequenceName + " 2";
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Name") == renamed; }, 30s))
        << "the field shows \"" << FieldText("Name") << "\"";
    TypeKeys("Return");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s))
        << "no edited mark after the rename: " << ProgramHarness::Tail(mOutput);
    // Committed, the field shows the name the sequence now has.
    EXPECT_TRUE(WaitNudging([&] { return FieldText("Name") == renamed; }, 30s))
        << "the field shows \"" << FieldText("Name") << "\" after Return";
    SaveSnapshot("shown-names-renamed.png");

    // Saved, and read back by the engine: the name as typed.
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && SavedSequenceName(mDocument) == renamed; }, 30s))
        << "the saved sequence is named \"" << SavedSequenceName(mDocument) << "\": " << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
}

// "音" typed into the inspector's name field shows in the field as the glyph
// of a font that has it. The typing tool maps a key for a character the
// keyboard lacks a moment only: on a loaded machine the program may read
// the key later and get another character, so it is typed again (after
// BackSpace over what came instead) until the field shows it.
TEST_F(OrvelPlayerShownNames, AnIdeographTypedIntoTheNameFieldShowsInIt)
{
    ASSERT_NO_FATAL_FAILURE(SaveForeignDocument(kTitle));
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence(kSequenceName));
    std::vector<ComponentLine> const components = Components();
    ComponentLine const* found = ProgramSessionDumps::FindControlOfLabel(components, "Name", "TextEditor");
    ASSERT_NE(found, nullptr) << ComponentsText();
    ComponentLine const field = *found;
    ClickOn(field);
    TypeKeys("End");
    TypeText(" ");
    std::string const typed = kSequenceName + " \xE9\x9F\xB3";
    std::string const before = kSequenceName + " ";
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Name") == before; }, 30s))
        << "the field shows \"" << FieldText("Name") << "\"";
    TypeText("\xE9\x9F\xB3");
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Name") == typed; }, 30s))
        << "the field shows \"" << FieldText("Name") << "\"";
    EXPECT_TRUE(ShowsIdeograph(field.rect, "shown-names-typed-ideograph.png"));
    // Taken and saved, the program quits without a question.
    TypeKeys("Return");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && SavedSequenceName(mDocument) == typed; }, 30s))
        << "the saved sequence is named \"" << SavedSequenceName(mDocument) << "\"";
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerShownNames, DocumentsWhoseNamesAreNotUtf8OpenFromTheCommandLineWithTheOnesAfterThem)
{
    // Two names of bytes that are not UTF-8 (Latin-1 letters, a lone lead
    // byte), then a plain one: each opens in its own window, titled with a
    // replacement character for each such byte.
    struct Named {
        std::string file;   // the bytes on disk
        std::string title;  // as shown, UTF-8
    };
    std::string const replacement = "\xEF\xBF\xBD";
    Named const documents[] = {
        {"d\xF0\xE9-lat.qvd", "d" + replacement + replacement + "-lat"},
        {"ascii\xE9.qvd", "ascii" + replacement},
        {"Concert.qvd", "Concert"},
    };
    for (Named const& named : documents) {
        MixDocument mix(0);
        ASSERT_EQ(
            mix.document->DoDocumentSaveAs(SoundFixtures::EnginePath((mFolder / named.file).string()), 0x4000, nullptr),
            0)
            << named.title;
        ASSERT_TRUE(fs::is_regular_file(mFolder / named.file)) << named.title;
    }
    mMoreDocuments = {mFolder / documents[1].file, mFolder / documents[2].file};
    Launch(mFolder / documents[0].file, documents[0].title);
    if (IsSkipped() || HasFatalFailure())
        return;
    Window windows[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(WaitNudging([&] { return FindWindow(documents[i].title, &windows[i]); }, 60s))
            << "no window titled " << documents[i].title << ":\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
    }
    // Cascaded, each view fills its own window: the last opened first, so
    // that the others are read once every view has taken its size.
    for (std::size_t i = 3; i-- > 0;) {
        EXPECT_TRUE(windows[i] != 0 && WaitNudging([&] { return ViewFillsItsWindow(windows[i]); }, 30s))
            << "the view of " << documents[i].title << " does not fill its window:\n"
            << PanelsTextOf(windows[i]);
    }
    EXPECT_EQ(mProgram.Output().find("Failed to open"), std::string::npos) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(ComponentsText().find("JCAlertWindow"), std::string::npos) << ComponentsText();
    // Open Recent lists each by its path, shown with the same characters.
    ASSERT_TRUE(OpenMenu("File")) << ComponentsText();
    ComponentLine recent;
    ASSERT_TRUE(WaitNudging([&] { return MenuShows("Open Recent", &recent); }, 30s)) << ComponentsText();
    MovePointerTo(recent.rect.CentreX(), recent.rect.CentreY());
    for (Named const& named : documents) {
        std::string const shown = mFolder.string() + "/" + named.title + ".qvd";
        EXPECT_TRUE(WaitNudging([&] { return MenuShows(shown); }, 30s))
            << "Open Recent does not list " << shown << ":\n"
            << ComponentsText();
    }
    SaveSnapshot("shown-names-not-utf8-arguments.png");
    XDoTool("key --clearmodifiers Escape");
    XDoTool("key --clearmodifiers Escape");
    QuitAndCheckNothingIsLeft();
    // Their names crossed into the toolkit's text (titles, menus, the
    // recent documents written at each open) without one of its assertions,
    // which a debug build logs.
    EXPECT_EQ(mProgram.Output().find("JUCE Assertion failure"), std::string::npos) << ProgramHarness::Tail(mOutput);
}

}  // namespace
