// Files dragged in from another program and dropped on the document view,
// end to end: the built Orvel-Player on an X server of the test's own opens
// a saved document of one sequence ("Strings"), and an XDND source of the
// test's own drops files on the empty layer as a file manager would.
//
// A drop that holds no sound file (a text file and a document) makes
// nothing and the console says which files were refused and why; two sound
// files dropped next on the same place (one with blanks and a "#" in its
// name, one whose name Mac Roman cannot spell) make a sequence each, named
// after its sound with the file's own characters and as long as it; a
// drop of a sound and a text file uses the sound and names the text file.
// Ctrl+S saves, and the saved document holds exactly those sequences.
//
// On a locked layer (Ctrl+L) dropped sound files make nothing; once it is
// unlocked, a sound dropped again makes its sequence.
//
// Sounds whose names are not UTF-8 (a Latin-1 letter, bytes of no UTF-8),
// dropped beside one named in UTF-8, each make their sequence named with
// the file's own bytes, and the saved document plays each file by its own
// bytes.

#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/files/AKFileSystemText.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XdndDragSource.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::PanelLine;
using ProgramSessionDumps::ScreenRect;

// "Beta ♫ Łódź": a name Mac Roman cannot spell.
std::string const kForeignName = "Beta \xE2\x99\xAB \xC5\x81\xC3\xB3"
                                 "d\xC5\xBA";

// A sequence of a saved document: its name (the file's own characters, for
// a name made from a file's) and the durations of its tracks.
struct DroppedSequence {
    std::string name;
    std::vector<double> tracks;
};

std::map<std::string, DroppedSequence> DroppedSequences(fs::path const& document)
{
    std::map<std::string, DroppedSequence> sequences;
    ProgramSessionFiles::TakeSavedObject<QVObjectSequence>(document, [&](QVObjectSequence& sequence) {
        DroppedSequence saved;
        saved.name = AKSystemTextFromEnginePathText(sequence.akmGetName());
        QVObjectTrackArray const& tracks = sequence.GetFLSubTracks();
        for (unsigned int i = 0; i < tracks.Count(); ++i) {
            AKTimeIntv const span = tracks[i]->GetTrackTimeIntv();
            saved.tracks.push_back(span.end - span.beg);
        }
        sequences[saved.name] = saved;
        return false;
    });
    return sequences;
}

class OrvelPlayerFileDrop : public ProgramSequenceSession
{
protected:
    // A stereo 16-bit WAV file of that many seconds in the test's folder.
    fs::path WriteWav(std::string const& name, double seconds)
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = static_cast<unsigned long long>(std::lround(seconds * recipe.sampleRate));
        fs::path const path = mFolder / name;
        EXPECT_TRUE(SoundFixtures::WriteSoundFile(path.string(), recipe));
        return path;
    }

    fs::path WriteText(std::string const& name)
    {
        fs::path const path = mFolder / name;
        std::ofstream(path) << "Programme notes\n";
        return path;
    }

    // The count of sequence slates the view shows.
    std::size_t SequenceSlates() const
    {
        std::size_t count = 0;
        for (PanelLine const& panel : Panels())
            count += panel.name == "CSlateSequence" ? 1 : 0;
        return count;
    }

    // A point of the empty layer, on the screen, 20 pixels or more away
    // from every sequence slate the view shows and clear of the controls
    // along the view's right and bottom edges: the first of a few places
    // left of the view's centre.
    void FindEmptyPlace(int* x, int* y)
    {
        PanelLine main, slate;
        ASSERT_TRUE(WaitForPanels({{"CMainPanel", -1, &main}, {"CSlateSequence", -1, &slate}})) << PanelsText();
        std::vector<ScreenRect> slates;
        for (PanelLine const& panel : Panels())
            if (panel.name == "CSlateSequence")
                slates.push_back(panel.rect);
        ScreenRect const m = main.rect;
        for (int row : {2, 1, 3}) {
            for (int column : {1, 2}) {
                int const px = m.x + m.width * column / 6;
                int const py = m.y + m.height * row / 5;
                bool clear = true;
                for (ScreenRect const& s : slates)
                    clear = clear &&
                            (px < s.x - 20 || px > s.x + s.width + 20 || py < s.y - 20 || py > s.y + s.height + 20);
                if (clear) {
                    *x = px;
                    *y = py;
                    return;
                }
            }
        }
        FAIL() << "no empty place on the layer:\n" << PanelsText();
    }

    // Drops the files at the screen point; the program takes the drop (the
    // protocol's end) whatever it does with the files.
    void Drop(int x, int y, std::vector<fs::path> const& files)
    {
        XdndDragSource source(mXServer.Display());
        XdndDropResult const result = source.DropFiles(DefaultRootWindow(mDisplay->Get()), x, y, files);
        ASSERT_TRUE(result.finished) << result.error;
        EXPECT_TRUE(result.filesRequested) << "the program never asked for the files";
    }

    // The program's lines that report refused dropped files.
    std::vector<std::string> RefusalLines() const
    {
        std::vector<std::string> lines;
        std::istringstream output(mProgram.Output());
        std::string line;
        while (std::getline(output, line))
            if (line.find("# DROP:") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(OrvelPlayerFileDrop, SoundsDroppedAfterARefusedDropMakeTheirSequencesAndEachRefusalNamesItsFiles)
{
    SaveFixtureDocument();
    fs::path const alpha = WriteWav("Alpha take #1.wav", 1.5);
    fs::path const beta = WriteWav(kForeignName + ".wav", 0.5);
    fs::path const gamma = WriteWav("Gamma.wav", 0.25);
    fs::path const notes = WriteText("notes.txt");
    fs::path const other = WriteText("Other.qvd");
    ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(FindEmptyPlace(&x, &y));
    ASSERT_EQ(SequenceSlates(), 1u);

    // Nothing in it is a sound: refused, in one line naming both files.
    ASSERT_NO_FATAL_FAILURE(Drop(x, y, {notes, other}));
    EXPECT_TRUE(WaitNudging([&] { return RefusalLines().size() == 1; }, 30s))
        << "no line says the drop was refused: " << ProgramHarness::Tail(mOutput);
    std::string const refused = RefusalLines().empty() ? std::string() : RefusalLines()[0];
    EXPECT_NE(refused.find("\"notes.txt\""), std::string::npos) << refused;
    EXPECT_NE(refused.find("\"Other.qvd\""), std::string::npos) << refused;
    EXPECT_NE(refused.find("Not a sound file"), std::string::npos) << refused;
    SaveSnapshot("drop-refused.png");

    // The same place takes the next drop: a sequence for each sound.
    ASSERT_NO_FATAL_FAILURE(Drop(x, y, {alpha, beta}));
    ASSERT_TRUE(WaitNudging([&] { return SequenceSlates() == 3; }, 30s))
        << "the sounds dropped after a refused drop made no sequences:\n"
        << PanelsText() << ProgramHarness::Tail(mOutput);

    // A sound and a text file, on a place still empty: the sound is used,
    // the text file named.
    ASSERT_NO_FATAL_FAILURE(FindEmptyPlace(&x, &y));
    ASSERT_NO_FATAL_FAILURE(Drop(x, y, {notes, gamma}));
    ASSERT_TRUE(WaitNudging([&] { return SequenceSlates() == 4 && RefusalLines().size() == 2; }, 30s))
        << PanelsText() << ProgramHarness::Tail(mOutput);
    std::string const mixed = RefusalLines()[1];
    EXPECT_NE(mixed.find("\"notes.txt\""), std::string::npos) << mixed;
    EXPECT_EQ(mixed.find("Gamma"), std::string::npos) << mixed;
    EXPECT_EQ(mixed.find("Other"), std::string::npos) << mixed;

    AKDictionary file;
    // The file on disk holds the last sequence made once the save is done.
    ASSERT_TRUE(SaveAndRead(
        [](AKDictionary const& saved) { return ProgramSessionFiles::FindSavedObject(saved, "Gamma") != nullptr; },
        &file))
        << ProgramHarness::Tail(mOutput);
    SaveSnapshot("drop-sounds.png");
    EXPECT_EQ(mProgram.Output().find("-576"), std::string::npos)
        << "a dropped sound was not read: " << ProgramHarness::Tail(mOutput);
    std::map<std::string, DroppedSequence> const saved = DroppedSequences(mDocument);
    std::map<std::string, double> const expected = {
        {"Strings", 1.0}, {"Alpha take #1", 1.5}, {kForeignName, 0.5}, {"Gamma", 0.25}};
    ASSERT_EQ(saved.size(), expected.size());
    for (auto const& [name, seconds] : expected) {
        auto const found = saved.find(name);
        ASSERT_NE(found, saved.end()) << "no sequence \"" << name << "\"";
        ASSERT_EQ(found->second.tracks.size(), 1u) << name;
        EXPECT_NEAR(found->second.tracks[0], seconds, 1e-3) << name;
    }
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
}

TEST_F(OrvelPlayerFileDrop, SoundsDroppedOnALockedLayerMakeNothingUntilItIsUnlocked)
{
    SaveFixtureDocument();
    fs::path const alpha = WriteWav("Alpha.wav", 1.5);
    fs::path const beta = WriteWav("Beta.wav", 0.5);
    ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(FindEmptyPlace(&x, &y));

    // Locked, the layer hides its zoom buttons (the zoom-in's tip is 10).
    auto zoomShown = [&] {
        for (PanelLine const& panel : Panels())
            if (panel.tip == 10)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitNudging(zoomShown, 30s)) << PanelsText();
    TypeKeys("ctrl+l");
    ASSERT_TRUE(WaitNudging([&] { return !zoomShown(); }, 30s)) << "Ctrl+L did not lock the layer:\n" << PanelsText();
    SaveSnapshot("drop-locked.png");

    ASSERT_NO_FATAL_FAILURE(Drop(x, y, {alpha}));
    TypeKeys("ctrl+l");
    ASSERT_TRUE(WaitNudging(zoomShown, 30s)) << "Ctrl+L did not unlock the layer:\n" << PanelsText();
    // Drops are taken in their order: once the later one made its
    // sequence, the one on the locked layer has been taken too.
    ASSERT_NO_FATAL_FAILURE(Drop(x, y, {beta}));
    ASSERT_TRUE(WaitNudging([&] { return SequenceSlates() == 2; }, 30s))
        << "the sound dropped on the unlocked layer made no sequence:\n"
        << PanelsText() << ProgramHarness::Tail(mOutput);

    AKDictionary file;
    ASSERT_TRUE(SaveAndRead(
        [](AKDictionary const& saved) { return ProgramSessionFiles::FindSavedObject(saved, "Beta") != nullptr; },
        &file))
        << ProgramHarness::Tail(mOutput);
    std::map<std::string, DroppedSequence> const saved = DroppedSequences(mDocument);
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.count("Strings"), 1u);
    EXPECT_EQ(saved.count("Beta"), 1u);
    EXPECT_EQ(saved.count("Alpha"), 0u) << "a sound dropped on the locked layer made a sequence";
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
}

TEST_F(OrvelPlayerFileDrop, SoundsNamedInAnyBytesMakeTheirSequencesAndAreReadFromTheirOwnFiles)
{
    struct DroppedSound {
        std::string stem;  // the name's bytes on disk, before ".wav"
        double seconds;
    };
    DroppedSound const sounds[] = {
        {"ascii\xE9", 1.5},
        {"d\xF0\xE9-lat", 0.5},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         0.25},
    };
    SaveFixtureDocument();
    std::vector<fs::path> files;
    for (DroppedSound const& sound : sounds)
        files.push_back(WriteWav(sound.stem + ".wav", sound.seconds));
    ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);
    int x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(FindEmptyPlace(&x, &y));
    ASSERT_NO_FATAL_FAILURE(Drop(x, y, files));
    ASSERT_TRUE(WaitNudging([&] { return SequenceSlates() == 1 + std::size(sounds) && SoundsLoaded(4); }, 60s))
        << "the dropped sounds did not each make a sequence:\n"
        << PanelsText() << ProgramHarness::Tail(mOutput);
    SaveSnapshot("drop-raw-names.png");
    EXPECT_TRUE(RefusalLines().empty()) << ProgramHarness::Tail(mOutput);

    std::set<std::string> expected;
    for (fs::path const& file : files)
        expected.insert(file.string());
    TypeKeys("ctrl+s");
    EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && SavedDocumentPlays(mDocument, expected); }, 30s))
        << "the saved document plays " << ::testing::PrintToString(SavedSoundPaths(mDocument)) << ": "
        << ProgramHarness::Tail(mOutput);
    std::map<std::string, DroppedSequence> const saved = DroppedSequences(mDocument);
    EXPECT_EQ(saved.size(), 1 + std::size(sounds));
    for (DroppedSound const& sound : sounds) {
        auto const found = saved.find(sound.stem);
        ASSERT_NE(found, saved.end()) << "no sequence named " << ::testing::PrintToString(sound.stem);
        ASSERT_EQ(found->second.tracks.size(), 1u) << ::testing::PrintToString(sound.stem);
        EXPECT_NEAR(found->second.tracks[0], sound.seconds, 1e-3) << ::testing::PrintToString(sound.stem);
    }
    std::string const output = mProgram.Output();
    for (char const* failure : {"Can't open", "cannot be read", "-576"})
        EXPECT_EQ(output.find(failure), std::string::npos) << failure << ": " << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
}

}  // namespace
