#pragma once

// The end-to-end fixture over a document of one sequence: the sequence
// "Strings" of one track playing one second of a stereo sine (a 16-bit WAV
// file),
// with a player, its slate seen whole in the view. Ctrl+I opens the
// inspector and a tap on the slate inspects the sequence; the inspector's
// fields are read and typed into by their labels; Ctrl+S saves and the
// saved document is read back.

#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/files/AKFileSystemText.h"
#include "tests/app/support/ProgramSession.h"
#include "tests/engine/audio/AudioSourceFixtures.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ProgramSequenceSession : public ProgramSession
{
protected:
    static constexpr char const* kTitle = "Concert";
    // The inspector's column, beside the document view.
    static constexpr int kInspectorWidth = 280;
    static constexpr double kLayerCentre = 50000.0;

    void TearDown() override
    {
        ProgramSession::TearDown();
        mMix.reset();
    }

    // The fixture document: the sequence "Strings" of one track playing one
    // second of a stereo sine, with a player. The view shows the layer at
    // half size around the sequence's slate, which is seen whole beside the
    // inspector. A test that plays it longer gives both lengths.
    std::filesystem::path SaveFixtureDocument(double soundSeconds = 2.0, double sequenceSeconds = 1.0)
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Strings.wav", soundSeconds);
        EXPECT_NE(sound, nullptr);
        if (sound != nullptr) {
            QVObjectSequence* const sequence = mMix->AddSequence(sound, sequenceSeconds, nullptr);
            sequence->akmSetName(AKString("Strings"), false);
            ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
        }
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
        return mDocument;
    }

    // The user folder's "Unsaved Documents", where the program keeps the
    // modified documents before asking about them at an end request.
    std::filesystem::path UnsavedFolder() const { return mHome / ".local/share/Orvel-Player/Unsaved Documents"; }
    std::vector<std::filesystem::path> KeptCopies() const
    {
        std::vector<std::filesystem::path> kept;
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(UnsavedFolder(), ignored))
            kept.push_back(entry.path());
        return kept;
    }
    // Whether the question about changes not saved shows.
    bool SaveQuestionShows()
    {
        return ProgramSessionDumps::FindComponent(
                   Components(), "TextButton",
                   [](ProgramSessionDumps::ComponentLine const& c) { return c.Text() == "Don't Save"; }) != nullptr;
    }

    // The players a saved document holds.
    static int PlayersIn(std::filesystem::path const& document)
    {
        int count = 0;
        ProgramSessionFiles::TakeSavedObject<QVObjectZlayer>(document, [&](QVObjectZlayer&) {
            ++count;
            return false;
        });
        return count;
    }

    // The fixture document saved with its window at that place and size,
    // and launched.
    void LaunchFixtureDocumentInWindow(int x, int y, int width, int height)
    {
        SaveFixtureDocumentInWindow(x, y, width, height);
        Launch(mDocument, kTitle);
    }

    // The fixture document saved with its window at that place and size.
    void SaveFixtureDocumentInWindow(int x, int y, int width, int height)
    {
        SaveFixtureDocument();
        AKDictionary window;
        for (auto const& [key, value] :
             {std::pair<char const*, int>{"PosX", x}, {"PosY", y}, {"Width", width}, {"Height", height}})
            window.SetValue(AKString(key), AKValueSetasSInt(value));
        mMix->document->GetHostSettings().SetValue(AKString("Window"), AKValueSetasAKDictionary(window));
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    // The fixture's sequence "Strings" after a first one, whose slate lies
    // out of the view, over a sound file removed once the document is
    // saved: the program tells of a lost sound as it opens the document.
    void SaveDocumentWithALostSound()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const gone = WriteSound("Gone.wav", 1.0);
        QVProvider* const sound = WriteSound("Strings.wav", 2.0);
        ASSERT_TRUE(gone != nullptr && sound != nullptr);
        ProgramSessionFiles::StoreSlateCentre(mMix->AddSequence(gone, 1.0, nullptr), kLayerCentre + 20000.0,
                                              kLayerCentre + 20000.0);
        QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
        sequence->akmSetName(AKString("Strings"), false);
        ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
        std::filesystem::remove(mFolder / "Gone.wav");
    }

    // The alert that tells of the lost sound, closed by its "Ok".
    void CloseTheLostSoundAlert()
    {
        ComponentLine ok;
        ASSERT_TRUE(FindShown("TextButton", "Ok", &ok)) << ComponentsText();
        ClickOn(ok);
        ASSERT_TRUE(WaitNudging([&] { return ComponentsText().find("cannot be read") == std::string::npos; },
                                std::chrono::seconds(30)))
            << ComponentsText();
    }

    // A document of one sequence that long (named so when a name is given),
    // over a quiet mono sine at a low rate: a small file that takes long to
    // bounce or to play through. Its player is the sequence's only one.
    void SaveLongDocument(double seconds, char const* name = nullptr)
    {
        std::string const path = (mFolder / "Long.wav").string();
        SF_INFO info = {};
        info.channels = 1;
        info.samplerate = 8000;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        std::vector<float> second(8000);
        for (std::size_t f = 0; f < second.size(); ++f)
            second[f] = 0.1f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(f) / 8000.0));
        for (int s = 0; s < static_cast<int>(seconds); ++s)
            sf_writef_float(file, second.data(), static_cast<sf_count_t>(second.size()));
        sf_close(file);
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = QVProviderMgr::sShared.RegisterProvider(AKFilePath(path.c_str()));
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(sound->LoadSoundSync(), 0);
        mMix->sounds.push_back(sound);
        QVObjectSequence* const sequence = mMix->AddSequence(sound, seconds, nullptr);
        if (name != nullptr)
            sequence->akmSetName(AKString(name), false);
        ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, kTitle);
    }

    // Ctrl+I, then a click on the slate of the only sequence: the inspector
    // column shows with the sequence, of that name, in its Object rubric.
    void OpenInspectorOnTheSequence(std::string const& name = "Strings")
    {
        TypeKeys("ctrl+i");
        ComponentLine inspector;
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* view = ProgramSessionDumps::FindComponent(components, "CInspView");
                if (view != nullptr)
                    inspector = *view;
                return view != nullptr &&
                       ProgramSessionDumps::FindComponent(components, "Label", [](ComponentLine const& c) {
                           return c.Text() == "Select an Object to Inspect";
                       }) != nullptr;
            },
            std::chrono::seconds(30)))
            << "no inspector after Ctrl+I:\n"
            << ComponentsText();

        // The document view gives the column its room: its slate is found
        // once the view stands right of the column.
        PanelLine slate, content, title;
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<PanelLine> const panels = Panels();
                bool beside = false;
                for (std::size_t i = 0; i < panels.size(); ++i) {
                    if (panels[i].name == "CMainPanel")
                        beside = panels[i].rect.x == inspector.rect.x + kInspectorWidth;
                    if (panels[i].name == "CSlateSequence" && i + 1 < panels.size()) {
                        slate = panels[i];
                        content = panels[i + 1];
                        if (i + 2 < panels.size() && panels[i + 2].name == "CSmartTitleHandle")
                            title = panels[i + 2];
                    }
                }
                return beside && slate.rect.width > 0;
            },
            std::chrono::seconds(30)))
            << "the document view does not stand beside the inspector:\n"
            << PanelsText();

        // A tap on the sequence panel's title bar selects the sequence; it
        // stays at the slate's top while the panel grows below it. A tap
        // that came while the view still moved its layer is made again,
        // on the title bar where the view now shows it.
        ASSERT_GT(title.rect.width, 0) << "no title bar under the sequence panel:\n" << PanelsText();
        // A tap that a loaded machine drew out into a hold (the press and its
        // release reached the program far apart) selects nothing: it is made
        // again.
        bool shown = false;
        for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
            std::vector<PanelLine> const panels = Panels();
            for (std::size_t i = 0; i + 2 < panels.size(); ++i)
                if (panels[i].name == "CSlateSequence" && panels[i + 2].name == "CSmartTitleHandle")
                    title = panels[i + 2];
            ClickOnTitleBar(title);
            shown = WaitNudging([&] { return FieldText("Name") == name; }, std::chrono::seconds(8));
        }
        SaveSnapshot("inspector-sequence.png");

        ASSERT_TRUE(shown) << "the Object rubric does not show the sequence:\n"
                           << ComponentsText() << "\n"
                           << PanelsText() << ProgramHarness::Tail(mOutput);
        // The tap ends a move of the slate (by nothing), which counts as an
        // edit of its place: a save clears the mark, so that the marks seen
        // next come from the inspector's edits.
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, std::chrono::seconds(30)))
            << "the edited mark stays after a save: " << ProgramHarness::Tail(mOutput);
    }

    // The inspector on the sequence, then "Bounce..." in its Time-Selection
    // ("Apply") popup: the Bounce panel shows in the rubric's place.
    void ShowTheBouncePanel()
    {
        ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
        std::vector<ProgramSessionDumps::ComponentLine> const components = Components();
        ProgramSessionDumps::ComponentLine const* popup =
            ProgramSessionDumps::FindControlOfLabel(components, "Apply", "ComboBox");
        ASSERT_NE(popup, nullptr) << ComponentsText();
        ClickOn(*popup);
        ASSERT_TRUE(ChooseMenuItem("Bounce...")) << "Bounce... could not be chosen in the popup:\n" << ComponentsText();
    }

    // A click on the title bar of the sequence's player panel: the
    // inspector shows the player's Parameters block (its Time field). A
    // click the view did not take (it may still move beside the column) is
    // made again.
    void InspectTheSequencesPlayer()
    {
        for (int attempt = 0; attempt < 6; ++attempt) {
            PanelLine title;
            ASSERT_TRUE(WaitNudging([&] { return FindTitleBarOf("CPanelCrsMain", &title); }, std::chrono::seconds(30)))
                << "no player panel:\n"
                << PanelsText();
            ClickOnTitleBar(title);
            if (WaitNudging([&] { return FieldText("Time (sec)") != "?"; }, std::chrono::seconds(5)))
                return;
        }
        FAIL() << "the inspector does not show the player:\n" << ComponentsText() << PanelsText();
    }

    // Whether the inspector's column shows a block of that class.
    bool ShowsBlock(std::string const& block) const
    {
        return ProgramSessionDumps::FindComponent(Components(), block) != nullptr;
    }

    // The panels of that class in the view.
    std::size_t CountPanels(std::string const& name) const
    {
        std::size_t count = 0;
        for (PanelLine const& panel : Panels())
            count += panel.name == name ? 1 : 0;
        return count;
    }

    // A click on the title bar of the first panel of that class, until the
    // inspector shows the block of that class (a click the view did not
    // take, while it still moved beside the column, is made again). A
    // sequence or a player is selected by a tap on its title; a track's
    // title folds the track when tapped, and the track is selected by a tap
    // on its band beside the title: the bar's middle, right of the track's
    // short name.
    void Inspect(std::string const& panelName, std::string const& block)
    {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 6; ++attempt) {
            PanelLine title;
            ASSERT_TRUE(WaitNudging([&] { return FindTitleBarOf(panelName, &title); }, 30s))
                << "no title bar on " << panelName << ":\n"
                << PanelsText();
            if (panelName == "CPanelSeqTrack")
                ClickAt(title.rect.CentreX(), title.rect.CentreY());
            else
                ClickOnTitleBar(title);
            if (WaitNudging([&] { return ShowsBlock(block); }, 5s))
                return;
        }
        FAIL() << "no " << block << " after clicks on " << panelName << ":\n"
               << ComponentsText() << PanelsText() << ProgramHarness::Tail(mOutput);
    }

    // A registered, loaded sound of a sine: a stereo 16-bit WAV file in the
    // test's folder, of that duration.
    QVProvider* WriteSound(std::string const& name, double seconds)
    {
        std::string const path = (mFolder / name).string();
        SF_INFO info = {};
        info.channels = 2;
        info.samplerate = static_cast<int>(kMixRate);
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
            return nullptr;
        auto const frames = static_cast<sf_count_t>(seconds * kMixRate);
        TrackReaderFixtures::Signal const sine = TrackReaderFixtures::Sine(441.0, kMixRate, 0.5);
        std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
        for (sf_count_t f = 0; f < frames; ++f)
            for (std::size_t c = 0; c < 2; ++c)
                samples[static_cast<std::size_t>(f) * 2 + c] =
                    static_cast<float>(sine(static_cast<unsigned long long>(f), static_cast<unsigned int>(c)));
        sf_writef_float(file, samples.data(), frames);
        sf_close(file);
        QVProvider* const sound = QVProviderMgr::sShared.RegisterProvider(AKFilePath(path.c_str()));
        if (sound == nullptr || sound->LoadSoundSync() != 0)
            return nullptr;
        mMix->sounds.push_back(sound);
        return sound;
    }

    // The text of the inspector field on the line of that label; "?" when
    // the field does not show.
    std::string FieldText(std::string const& label) const
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* field = ProgramSessionDumps::FindControlOfLabel(components, label, "TextEditor");
        return field != nullptr ? field->Text() : "?";
    }

    // Whether the inspector field of that label has the keys: its caret
    // shows inside it.
    bool FieldHasTheKeys(std::string const& label) const
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* field = ProgramSessionDumps::FindControlOfLabel(components, label, "TextEditor");
        if (field == nullptr)
            return false;
        ScreenRect const& f = field->rect;
        for (ComponentLine const& c : components) {
            ScreenRect const& r = c.rect;
            if (c.name.find("CaretComponent") != std::string::npos && r.x >= f.x && r.y >= f.y &&
                r.x + r.width <= f.x + f.width && r.y + r.height <= f.y + f.height)
                return true;
        }
        return false;
    }

    // Waits until the chooser of that title shows with the keys in its name
    // field, as a person then types; `chooser` takes its window.
    ::testing::AssertionResult WaitForChooserWithTheKeys(std::string const& title, Window* chooser = nullptr)
    {
        Window found = 0;
        if (!WaitNudging([&] { return FindWindow(title, &found) && FieldHasTheKeys("file:"); },
                         std::chrono::seconds(30)))
            return ::testing::AssertionFailure() << "no chooser " << title << " with the keys in its name field:\n"
                                                 << ComponentsText() << ProgramHarness::Tail(mOutput);
        if (chooser != nullptr)
            *chooser = found;
        return ::testing::AssertionSuccess();
    }

    // The text typed over all the chooser's name field held (the field has
    // the keys); true once the field shows it.
    ::testing::AssertionResult ReplaceTheChooserName(std::string const& text)
    {
        XDoTool("key --clearmodifiers ctrl+a");
        XDoTool("type --clearmodifiers --delay 20 '" + text + "'");
        if (!WaitNudging([&] { return FieldText("file:") == text; }, std::chrono::seconds(30)))
            return ::testing::AssertionFailure()
                   << "the name field shows \"" << FieldText("file:") << "\", not \"" << text << "\":\n"
                   << ComponentsText();
        return ::testing::AssertionSuccess();
    }

    // In the chooser of that title, once its name field has the keys: the
    // folder's path typed there with a last "/" (over all the field held),
    // then Return; true once the chooser shows that folder.
    ::testing::AssertionResult GoIntoFolderTypedInTheChooser(std::string const& title,
                                                             std::filesystem::path const& folder)
    {
        using namespace std::chrono_literals;
        if (::testing::AssertionResult const shown = WaitForChooserWithTheKeys(title); !shown)
            return shown;
        if (::testing::AssertionResult const typed = ReplaceTheChooserName(folder.string() + "/"); !typed)
            return typed;
        XDoTool("key --clearmodifiers Return");
        if (!WaitNudging([&] { return ChooserShowsFolder(folder.string()); }, 30s))
            return ::testing::AssertionFailure() << "the chooser does not show the folder " << folder << ":\n"
                                                 << ComponentsText() << ProgramHarness::Tail(mOutput);
        return ::testing::AssertionSuccess();
    }

    // In the chooser showing a folder: a double click on the row shown so
    // goes into its folder, which the chooser then shows as `shown` (the
    // clicks are tried again where a loaded machine read them apart).
    ::testing::AssertionResult GoIntoTheChooserRow(std::string const& row, std::string const& shown)
    {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 3; ++attempt) {
            ComponentLine line;
            if (!FindChooserRow(row, &line))
                return ::testing::AssertionFailure() << "the chooser does not list " << row << ":\n"
                                                     << ComponentsText();
            MovePointerTo(line.rect.CentreX(), line.rect.CentreY());
            XDoTool("click --repeat 2 --delay 80 1");
            if (WaitNudging([&] { return ChooserShowsFolder(shown); }, 10s))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "a double click did not go into " << row << ":\n" << ComponentsText();
    }

    // The paths of the sounds a saved document's tracks play, as bytes.
    static std::set<std::string> SavedSoundPaths(std::filesystem::path const& document)
    {
        std::set<std::string> paths;
        ProgramSessionFiles::TakeSavedObject<QVObjectTrack>(document, [&](QVObjectTrack& track) {
            QVProvider* provider = nullptr;
            AKString name;
            if (track.ContainsUniqueProvider(&provider, &name, true) && provider != nullptr)
                paths.insert(AKSystemTextFromEnginePathText(provider->GetPath().String()));
            return false;
        });
        return paths;
    }

    // Whether the saved document plays every one of those sound files.
    static bool SavedDocumentPlays(std::filesystem::path const& document, std::set<std::string> const& files)
    {
        std::set<std::string> const saved = SavedSoundPaths(document);
        return std::includes(saved.begin(), saved.end(), files.begin(), files.end());
    }

    // Clicks into the field of that label, replaces its text with the given
    // one and presses Return.
    void TypeIntoField(std::string const& label, std::string const& text)
    {
        ASSERT_NO_FATAL_FAILURE(TypeIntoFieldUncommitted(label, text));
        TypeKeys("Return");
    }

    // Clicks into the field of that label and replaces its text with the
    // given one, which the field then shows; nothing commits it yet.
    void TypeIntoFieldUncommitted(std::string const& label, std::string const& text)
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* field = ProgramSessionDumps::FindControlOfLabel(components, label, "TextEditor");
        ASSERT_NE(field, nullptr) << "no field for " << label << ":\n" << ComponentsText();
        ClickOn(*field);
        TypeKeys("ctrl+a");
        TypeText(text);
        ASSERT_TRUE(WaitNudging([&] { return FieldText(label) == text; }, std::chrono::seconds(30)))
            << label << " shows \"" << FieldText(label) << "\", not what was typed";
    }

    // The alert window whose text holds `part` (its text follows it in the
    // dump); false when none shows.
    bool FindAlertSaying(std::string const& part, ComponentLine* alert) const
    {
        ComponentLine const* window = nullptr;
        std::vector<ComponentLine> const components = Components();
        for (ComponentLine const& c : components) {
            if (c.name == "JCAlertWindow")
                window = &c;
            else if (window != nullptr && c.Text().find(part) != std::string::npos) {
                *alert = *window;
                return true;
            }
        }
        return false;
    }

    // Makes the program about to start hold its long work while the file at
    // the path returned exists (ORVEL_TEST_HOLD_WORK); nothing is held until
    // the test writes it.
    std::filesystem::path HoldLongWorkWithFile()
    {
        std::filesystem::path const hold = mFolder / "hold";
        mEnvironment["ORVEL_TEST_HOLD_WORK"] = hold.string();
        return hold;
    }

    // The bar of the long-work window once it shows at its width (in *bar);
    // false when it never does.
    bool WaitForWorkProgressBar(ComponentLine* bar)
    {
        return WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* const found = ProgramSessionDumps::FindComponent(components, "JCWorkProgressBar");
                if (found != nullptr)
                    *bar = *found;
                return found != nullptr && bar->rect.width > 40;
            },
            std::chrono::seconds(60));
    }

    // `count` short sounds, "loose/S00.wav" and on, in a folder of their own.
    std::vector<std::filesystem::path> WriteLooseSounds(int count)
    {
        std::filesystem::create_directories(mFolder / "loose");
        std::vector<std::filesystem::path> paths;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "loose/S%02d.wav", i);
            EXPECT_NE(WriteSound(name, 0.1), nullptr);
            paths.push_back(mFolder / name);
        }
        return paths;
    }

    // Long work the program holds (ORVEL_TEST_HOLD_WORK names the file that
    // holds it): the hold logged and its progress window, saying `text`,
    // shown with its Cancel; a failure when the program ends first or the
    // window never shows.
    ::testing::AssertionResult WaitForHeldWork(char const* text, ComponentLine* window, ComponentLine* cancel)
    {
        bool const shown = WaitNudging(
            [&] {
                return (mProgram.CountInOutput("# WORK: Held at ") > 0 && FindAlertSaying(text, window) &&
                        ShownNow("TextButton", "Cancel", cancel)) ||
                       !mProgram.IsRunning();
            },
            std::chrono::seconds(120));
        if (!mProgram.IsRunning())
            return ::testing::AssertionFailure() << "the program ended: " << ProgramHarness::Tail(mOutput);
        if (!shown)
            return ::testing::AssertionFailure() << ComponentsText() << ProgramHarness::Tail(mOutput);
        return ::testing::AssertionSuccess();
    }

    // Waits until `read()` gives `count` lines (panel or slate lines, each
    // with its `rect`) that stand still: two readings half a second apart
    // show them at the same places (new slates play an animation). The
    // last reading is left in `lines`.
    template <typename Line, typename Read>
    bool WaitForStillLines(std::size_t count, Read const& read, std::vector<Line>* lines)
    {
        return WaitNudging(
            [&] {
                std::vector<Line> const before = read();
                if (before.size() != count)
                    return false;
                PhaseTimes::Add("still-lines-pause", std::chrono::milliseconds(500));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                *lines = read();
                if (lines->size() != count)
                    return false;
                for (std::size_t i = 0; i < count; ++i) {
                    ScreenRect const& a = before[i].rect;
                    ScreenRect const& b = (*lines)[i].rect;
                    if (a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height)
                        return false;
                }
                return true;
            },
            std::chrono::seconds(60));
    }

    // Ctrl+S, then the saved document once it holds what `saved` looks for.
    // When it never does, *file is the document as it then lies on disk
    // (for the failure message), and a window that still shows the edited
    // mark is said so.
    bool SaveAndRead(std::function<bool(AKDictionary const&)> const& saved, AKDictionary* file)
    {
        TypeKeys("ctrl+s");
        bool const held = WaitNudging(
            [&] {
                return ShowsEditedMark(false) && ProgramSessionFiles::ReadDocument(mDocument, file) && saved(*file);
            },
            std::chrono::seconds(30));
        if (!held) {
            if (!ShowsEditedMark(false))
                std::cout << "The document window still shows the edited mark after Ctrl+S." << std::endl;
            ProgramSessionFiles::ReadDocument(mDocument, file);
        }
        return held;
    }

    // Ctrl+S again until the saved document holds what `saved` looks for:
    // for a change that reaches the document in steps, a knob gliding to its
    // value (each step an edit). A save may fall between two steps however
    // long still pixels are waited for (one frame of a loaded machine
    // outlasts the wait); the file is what the glide's end is judged by. A
    // second apart at most, so that a save under way is not asked for again
    // and again, and as a keyboard sends keys, to the window that has them:
    // a focus given again to the window while a click of the gesture is
    // still being read would cut the gesture short.
    bool SaveUntilRead(std::function<bool(AKDictionary const&)> const& saved, AKDictionary* file)
    {
        auto asked = std::chrono::steady_clock::time_point();
        bool const held = WaitNudging(
            [&] {
                auto const now = std::chrono::steady_clock::now();
                if (now - asked >= std::chrono::seconds(1)) {
                    asked = now;
                    PressKeys("ctrl+s");
                }
                return ShowsEditedMark(false) && ProgramSessionFiles::ReadDocument(mDocument, file) && saved(*file);
            },
            std::chrono::seconds(30));
        if (!held)
            ProgramSessionFiles::ReadDocument(mDocument, file);
        return held;
    }

    // Ctrl+S, then the saved document once the save rewrote its file: for
    // a document whose edits show no edited mark (a slate brought to the
    // front, the view moved), where the mark cannot tell that the key was
    // taken and the file on disk may still be the one before.
    bool SaveAndReadRewritten(AKDictionary* file)
    {
        struct stat before {};
        bool const existed = ::stat(mDocument.c_str(), &before) == 0;
        auto const rewritten = [&] {
            struct stat now {};
            if (::stat(mDocument.c_str(), &now) != 0)
                return false;
            return !existed || now.st_ino != before.st_ino || now.st_size != before.st_size ||
                   now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
        };
        bool const held = SaveAndRead([&](AKDictionary const&) { return rewritten(); }, file);
        if (!held && !rewritten())
            std::cout << "Ctrl+S left the document's file as it was." << std::endl;
        return held;
    }

    std::unique_ptr<MixDocument> mMix;
    std::filesystem::path mDocument;
};
