// Values typed into the inspector of the running program, end to end: the
// built Orvel-Player on an X server of the test's own opens a saved document
// with the sequence "Strings"; Ctrl+I shows the inspector and a click on the
// slate inspects the sequence. Text that is not a number is refused and the
// value kept; a value typed for
// the sequence goes to it even when Ctrl+D selects its copy before Return;
// a Begin typed on a sequence without a time selection stays where it was
// typed, and the duration shown is the one of the begin and end shown. The
// files saved with Ctrl+S are read back. The tests that neither quit nor
// close a document themselves run as rows in one started program
// (ProgramSharedSession), each on its own copy of the document.

#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "tests/app/support/ProgramSharedSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/ProcessStop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool EndsWith(std::string const& text, std::string const& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class OrvelPlayerTypedValues : public ProgramSharedSession
{
protected:
    // The field on the line of the lowest label of that text (the time
    // selection's "Duration" lies below the object's); "@" and a text name
    // the combo box showing it (Scale's "Expand By" heads its coefficient).
    static ComponentLine const* FieldOf(std::vector<ComponentLine> const& components, std::string const& label)
    {
        bool const combo = !label.empty() && label[0] == '@';
        std::string const text = combo ? label.substr(1) : label;
        ComponentLine const* lowest = nullptr;
        for (ComponentLine const& c : components)
            if (c.name.find(combo ? "ComboBox" : "Label") != std::string::npos && c.Text() == text &&
                (lowest == nullptr || c.rect.y > lowest->rect.y))
                lowest = &c;
        if (lowest == nullptr)
            return nullptr;
        ComponentLine const* found = nullptr;
        for (ComponentLine const& c : components)
            if (EndsWith(c.name, "TextEditor") &&  // not its viewport nor text holder, which scroll
                std::abs(c.rect.CentreY() - lowest->rect.CentreY()) <= 4 &&
                c.rect.x >= lowest->rect.x + lowest->rect.width - 4 && (found == nullptr || c.rect.x < found->rect.x))
                found = &c;
        return found;
    }
    std::string Field(std::string const& label) const
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* field = FieldOf(components, label);
        return field != nullptr ? field->Text() : "?";
    }

    // Clicks into the field of that label and types the text over its own
    // (a text starting with a minus sign too), Return when asked.
    // A loaded machine may hand the click to the program after a column
    // rebuilt by an earlier click: the field found again, the click and the
    // typing are tried again while the field does not show the text.
    void TypeOver(std::string const& label, std::string const& text, bool commit = true)
    {
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            std::vector<ComponentLine> const components = Components();
            ComponentLine const* field = FieldOf(components, label);
            ASSERT_NE(field, nullptr) << "no field for " << label << ":\n" << ComponentsText();
            ClickOn(*field);
            TypeKeys("ctrl+a");
            XDoTool("windowfocus --sync " + std::to_string(mWindow) + " type --clearmodifiers --delay 20 -- '" + text +
                    "'");
            shown = WaitNudging([&] { return Field(label) == text; }, attempt < 2 ? 10s : 30s);
        }
        ASSERT_TRUE(shown) << label << " shows \"" << Field(label) << "\", not what was typed";
        if (commit)
            TypeKeys("Return");
    }

    // Types and clicks while the program is stopped, as a loaded machine
    // leaves it without the processor: the keys and clicks wait together in
    // its X connection, and it reads them all in one go when it runs again.
    void TypeAhead(std::string const& commands)
    {
        ASSERT_TRUE(ProcessStop::StopAndWait(mProgram.Pid())) << "the program did not stop";
        std::string failure;
        bool const ran = RunXDo(commands, &failure);
        ASSERT_EQ(kill(mProgram.Pid(), SIGCONT), 0);
        ASSERT_TRUE(ran) << "xdotool " << commands << ": " << failure;
    }

    // Whether the field of that label says it refused that text.
    bool SaysRefused(std::string const& label, std::string const& typed) const
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* field = FieldOf(components, label);
        if (field == nullptr)
            return false;
        for (std::size_t i = 1; i < field->texts.size(); ++i)
            if (field->texts[i].rfind("\"" + typed + "\" is refused. ", 0) == 0)
                return true;
        return false;
    }

    // One row of the table: a text typed over a field's and committed with
    // that key; the field then shows `shows`, or, for a refused text (no
    // `shows`), the text it showed before, saying why it refused.
    struct TypedRow {
        std::string label;
        std::string typed;
        std::string commit;
        std::string shows;  // empty: refused
    };
    void TypeRows(std::vector<TypedRow> const& rows)
    {
        for (TypedRow const& row : rows) {
            SCOPED_TRACE(row.label + " \"" + row.typed + "\"");
            std::string const before = Field(row.label);
            ASSERT_NO_FATAL_FAILURE(TypeOver(row.label, row.typed, false));
            TypeKeys(row.commit);
            if (row.shows.empty())
                EXPECT_TRUE(
                    WaitNudging([&] { return Field(row.label) == before && SaysRefused(row.label, row.typed); }, 30s))
                    << "the field shows \"" << Field(row.label) << "\" (before: \"" << before << "\")\n"
                    << ComponentsText();
            else
                EXPECT_TRUE(WaitNudging(
                    [&] { return Field(row.label) == row.shows && !SaysRefused(row.label, row.typed); }, 30s))
                    << "the field shows \"" << Field(row.label) << "\", not \"" << row.shows << "\"\n"
                    << ComponentsText();
        }
    }

    // Presses "Save" (Return) in the question asked before closing or
    // quitting, again while `answered` does not hold (a key typed before the
    // question took the keys is lost).
    bool AnswerSave(std::function<bool()> const& answered)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Window question = 0;
            if (FindWindow("Orvel-Player", &question))
                TryTypeKeysInto(question, "Return");
            if (WaitNudging(answered, 20s))
                return true;
        }
        return false;
    }

    // The red notice of the Time-Selection block that starts with that
    // text; empty when none shows.
    std::string Notice(std::string const& start) const
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* notice = ProgramSessionDumps::FindComponent(
            components, "Label", [&](ComponentLine const& c) { return c.Text().rfind(start, 0) == 0; });
        return notice != nullptr ? notice->Text() : std::string();
    }

    // Chooses a row of the Time-Selection block's command popup.
    void ChooseCommand(std::string const& item)
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* popup = ProgramSessionDumps::FindControlOfLabel(components, "Apply", "ComboBox");
        ASSERT_NE(popup, nullptr) << ComponentsText();
        ClickOn(*popup);
        ASSERT_TRUE(ChooseMenuItem(item)) << item << " could not be chosen:\n" << ComponentsText();
    }

    // Chooses an item of the combo box showing `shown`.
    void ChooseInCombo(std::string const& shown, std::string const& item)
    {
        // The mini dialog the last command opened may not show yet.
        ComponentLine combo;
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* found = ProgramSessionDumps::FindComponent(
                    components, "ComboBox", [&](ComponentLine const& c) { return c.Text() == shown; });
                if (found != nullptr)
                    combo = *found;
                return found != nullptr;
            },
            30s))
            << "no combo box showing " << shown << ":\n"
            << ComponentsText();
        ClickOn(combo);
        ASSERT_TRUE(ChooseMenuItem(item)) << item << " could not be chosen:\n" << ComponentsText();
        ASSERT_TRUE(WaitNudging(
            [&] {
                return ProgramSessionDumps::FindComponent(Components(), "ComboBox", [&](ComponentLine const& c) {
                           return c.Text() == item;
                       }) != nullptr;
            },
            30s));
    }

    // The close button of the Time-Selection block's title bar: the page
    // comes back in the place of the mini dialog.
    void CloseTheMiniDialog()
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* block = ProgramSessionDumps::FindComponent(components, "CInspRubricSelection");
        ASSERT_NE(block, nullptr) << ComponentsText();
        ScreenRect const b = block->rect;
        ComponentLine const* close =
            ProgramSessionDumps::FindComponent(components, "ImageButton", [&](ComponentLine const& c) {
                return c.rect.y >= b.y && c.rect.y < b.y + 28 && c.rect.x > b.x + b.width - 40;
            });
        ASSERT_NE(close, nullptr) << ComponentsText();
        ClickOn(*close);
        ASSERT_TRUE(WaitNudging([&] { return FieldOf(Components(), "Begin") != nullptr; }, 30s))
            << "the page did not come back:\n"
            << ComponentsText();
    }

public:
    // The rows that share one started program: each inspects the sequence
    // of its own copy of the fixture document, and leaves it unedited.
    void TextThatIsNotANumberLeavesTheVolume();
    void AValueTypedForASequenceGoesToItWhenCtrlDSelectsItsCopy();
    void ABeginTypedWithoutATimeSelectionStaysAndTheDurationAgreesWithTheFields();
    void EveryFieldReadsTheNumberTypedOrRefusesItVisibly();
    void PasteOfASequenceCopiedWholeIsOfferedOnlyWithinTheLimit();
    void ThePopupOpenedRightAfterACopyOffersPaste();
    void MingleOffersApplyOnlyForAPartItCuts();
};

// The saved volume of the object of that name, in dB; NaN when absent.
double SavedVolume(AKDictionary const& file, std::string const& name)
{
    double volume = NAN;
    if (AKDictionary const* object = ProgramSessionFiles::FindSavedObject(file, name))
        AKValueGetasFloat64(object->GetValue(AKString("State.Volume")), &volume, false);
    return volume;
}

// Seconds of a time as the inspector shows it ("0:00:01.500"); NaN when it
// is not one.
double SecondsOf(std::string const& text)
{
    double seconds = 0.0;
    std::size_t at = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        at = 1;
    while (true) {
        std::size_t const colon = text.find(':', at);
        std::string const part = text.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        char* end = nullptr;
        double const value = std::strtod(part.c_str(), &end);
        if (part.empty() || end != part.c_str() + part.size())
            return NAN;
        seconds = seconds * 60.0 + value;
        if (colon == std::string::npos)
            break;
        at = colon + 1;
    }
    return negative ? -seconds : seconds;
}

// One sequence of a saved document as the program reads it back.
struct SavedSequence {
    long id = 0;
    std::string name;
    double volume = 0.0;
    double time = 0.0;
    double span = 0.0;
    unsigned int starterKey = 0;
};

std::vector<SavedSequence> SavedSequences(fs::path const& document)
{
    std::vector<SavedSequence> sequences;
    ProgramSessionFiles::TakeSavedObject<QVObjectSequence>(document, [&](QVObjectSequence& sequence) {
        SavedSequence saved;
        saved.id = sequence.GetID();
        saved.name = sequence.akmGetName().StdString();
        saved.volume = sequence.GetUserVolume();
        saved.time = sequence.GetUserTime();
        saved.span = sequence.GetUserSpan();
        saved.starterKey = sequence.GetUIStarterKey();
        sequences.push_back(saved);
        return false;
    });
    return sequences;
}

void OrvelPlayerTypedValues::TextThatIsNotANumberLeavesTheVolume()
{
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    char const* const volume = "Volume (dB)";
    ASSERT_NO_FATAL_FAILURE(TypeOver(volume, "-40"));
    AKDictionary file;
    ASSERT_TRUE(SaveAndRead([](AKDictionary const& saved) { return SavedVolume(saved, "Strings") == -40.0; }, &file))
        << "saved volume " << SavedVolume(file, "Strings") << ": " << ProgramHarness::Tail(mOutput);

    // The field keeps the characters of a decimal (and a comma, to refuse
    // it), and Return puts the volume's own text back for what is no number:
    // the sequence stays at -40 dB (never 0 dB).
    for (char const* text : {"-", "0,5", "1.2.3", "5-"}) {
        SCOPED_TRACE(text);
        ASSERT_NO_FATAL_FAILURE(TypeOver(volume, text));
        EXPECT_TRUE(WaitNudging([&] { return FieldText(volume) == "-40.000"; }, 30s))
            << "the volume field shows \"" << FieldText(volume) << "\"";
    }
    SaveSnapshot("typed-volume-refused.png");
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s));
    ASSERT_TRUE(ProgramSessionFiles::ReadDocument(mDocument, &file));
    EXPECT_EQ(SavedVolume(file, "Strings"), -40.0) << "a refused text changed the volume";

    // A value taken, then a text refused before the column was written again
    // (a busy program reads the keys together): the refusal puts back the
    // value just taken, never one shown before it, and the save holds it.
    ASSERT_NO_FATAL_FAILURE(TypeOver(volume, "-25", false));
    ASSERT_NO_FATAL_FAILURE(TypeAhead("windowfocus --sync " + std::to_string(mWindow) +
                                      " key --clearmodifiers Return ctrl+a minus Return ctrl+s"));
    EXPECT_TRUE(WaitNudging(
        [&] {
            return ShowsEditedMark(false) && ProgramSessionFiles::ReadDocument(mDocument, &file) &&
                   SavedVolume(file, "Strings") == -25.0 && FieldText(volume) != "-";
        },
        30s))
        << "saved volume " << SavedVolume(file, "Strings") << ", the field shows \"" << FieldText(volume) << "\"";
    EXPECT_EQ(std::strtod(FieldText(volume).c_str(), nullptr), -25.0)
        << "the field shows \"" << FieldText(volume) << "\"";
}

void OrvelPlayerTypedValues::AValueTypedForASequenceGoesToItWhenCtrlDSelectsItsCopy()
{
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    long const original = std::atol(FieldText("ID").c_str());
    ASSERT_GT(original, 0) << "no ID shown: " << FieldText("ID");

    // -20 typed, not committed; Ctrl+D copies the sequence and selects the
    // copy: the field then shows the copy's volume, the original has -20.
    char const* const volume = "Volume (dB)";
    ASSERT_NO_FATAL_FAILURE(TypeOver(volume, "-20", false));
    TypeKeys("ctrl+d");
    ASSERT_TRUE(WaitNudging([&] { return FieldText("ID") != std::to_string(original) && FieldText("ID") != "?"; }, 30s))
        << "the copy is not inspected: " << FieldText("ID") << " " << ProgramHarness::Tail(mOutput);
    long const copy = std::atol(FieldText("ID").c_str());
    EXPECT_TRUE(WaitNudging([&] { return FieldText(volume) == "0.000"; }, 30s))
        << "the copy shows \"" << FieldText(volume) << "\"";
    SaveSnapshot("typed-volume-then-duplicate.png");
    // Return in the field now commits nothing more.
    TypeKeys("Return");

    // The name likewise: "Brass" typed for the copy, then Ctrl+D.
    ASSERT_NO_FATAL_FAILURE(TypeOver("Name", "Brass", false));
    TypeKeys("ctrl+d");
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::string const id = FieldText("ID");
            return id != "?" && id != std::to_string(original) && id != std::to_string(copy);
        },
        30s))
        << "the second copy is not inspected: " << FieldText("ID") << " " << ProgramHarness::Tail(mOutput);
    EXPECT_NE(FieldText("Name"), "Brass") << "the second copy shows the name typed for the first";
    TypeKeys("Return");

    TypeKeys("ctrl+s");
    std::vector<SavedSequence> sequences;
    ASSERT_TRUE(WaitNudging(
        [&] {
            sequences = SavedSequences(mDocument);
            return ShowsEditedMark(false) && sequences.size() == 3;
        },
        30s))
        << "the three sequences were not saved: " << sequences.size() << " " << ProgramHarness::Tail(mOutput);
    // In the tree's order: the sequence, its copy, the copy's copy (node
    // numbers are given anew when the document is read: only the first,
    // the lowest, is the one the program showed).
    EXPECT_EQ(sequences[0].id, original);
    EXPECT_EQ(sequences[0].volume, -20.0) << "the volume typed for the sequence";
    EXPECT_EQ(sequences[0].name, "Strings");
    EXPECT_EQ(sequences[1].volume, 0.0) << "the copy took the volume typed for the sequence";
    EXPECT_EQ(sequences[1].name, "Brass") << "the name typed for the copy";
    EXPECT_EQ(sequences[2].volume, 0.0);
    EXPECT_NE(sequences[2].name, "Brass") << "the second copy took the name typed for the first";
}

void OrvelPlayerTypedValues::ABeginTypedWithoutATimeSelectionStaysAndTheDurationAgreesWithTheFields()
{
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    // A duration of 0 removes the sequence's time selection.
    ASSERT_NO_FATAL_FAILURE(TypeOver("Duration", "0"));
    ASSERT_TRUE(
        WaitNudging([&] { return SecondsOf(Field("Duration")) == 0.0 && SecondsOf(Field("Begin")) == 0.0; }, 30s))
        << "the time selection stays: " << Field("Begin") << " - " << Field("End");

    // Begin 0.4: the selection starts at 0.4 (the shortest one), then End
    // 0.9, inside the fixture's tracks of 1 s (a selection keeps to them).
    ASSERT_NO_FATAL_FAILURE(TypeOver("Begin", "0.4"));
    EXPECT_TRUE(WaitNudging([&] { return SecondsOf(Field("Begin")) == 0.4; }, 30s))
        << "Begin 0.4 shows " << Field("Begin") << " - " << Field("End");
    ASSERT_NO_FATAL_FAILURE(TypeOver("End", "0.9"));
    EXPECT_TRUE(WaitNudging(
        [&] {
            return SecondsOf(Field("Begin")) == 0.4 && SecondsOf(Field("End")) == 0.9 &&
                   SecondsOf(Field("Duration")) == 0.5;
        },
        30s))
        << "the time selection shows " << Field("Begin") << " - " << Field("End") << " lasting " << Field("Duration");
    SaveSnapshot("typed-begin-end.png");
    TypeKeys("ctrl+s");
    std::vector<SavedSequence> sequences;
    ASSERT_TRUE(WaitNudging(
        [&] {
            sequences = SavedSequences(mDocument);
            return sequences.size() == 1 && sequences[0].span > 0.0;
        },
        30s))
        << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(sequences[0].time - sequences[0].span / 2.0, 0.4, 1e-9);
    EXPECT_NEAR(sequences[0].span, 0.5, 1e-9);

    // Bounds off the thousandths, 0.3996 to 0.9004, show as 0.400 and 0.900:
    // the duration shown is theirs, 0.500 (not 0.501).
    ASSERT_NO_FATAL_FAILURE(TypeOver("Duration", "0.5004"));
    ASSERT_TRUE(WaitNudging([&] { return Field("Duration") != "0.5004"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(TypeOver("Begin", "0.3996"));
    ASSERT_TRUE(WaitNudging([&] { return Field("Begin") != "0.3996"; }, 30s));
    SaveSnapshot("typed-duration-agrees.png");
    EXPECT_EQ(SecondsOf(Field("Begin")), 0.4);
    EXPECT_EQ(SecondsOf(Field("End")), 0.9);
    EXPECT_NEAR(SecondsOf(Field("Duration")), 0.5, 1e-9)
        << Field("Begin") << " - " << Field("End") << " lasting " << Field("Duration");
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s));
}

// A value typed, the field left by Tab or by a click on the document view,
// and the save or the quit typed at once, as a fast hand (or a loaded
// machine, delivering the keys together) does: the file holds the value.
// The keys come in while the program does not run, and it reads them
// together.
TEST_F(OrvelPlayerTypedValues, AValueTypedIsInTheFileSavedRightAfter)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    char const* const volume = "Volume (dB)";
    std::string const window = std::to_string(mWindow);
    // The title of the sequence's panel in the view: a click there leaves
    // the field and keeps the sequence inspected.
    auto const clickOnTheView = [&] {
        PanelLine title;
        EXPECT_TRUE(WaitNudging([&] { return FindTitleBarOf("CSlateSequence", &title); }, 30s)) << PanelsText();
        return "mousemove --sync " + std::to_string(TitleGripX(title)) + " " + std::to_string(title.rect.CentreY()) +
               " click 1";
    };
    // "File" in the menu bar: a click there, then "Save" in its menu.
    auto const clickOnFile = [&] {
        ComponentLine file;
        EXPECT_TRUE(FindShown("MenuBarComponent::AccessibleItemComponent", "File", &file)) << ComponentsText();
        return "mousemove --sync " + std::to_string(file.rect.CentreX()) + " " + std::to_string(file.rect.CentreY()) +
               " click 1";
    };
    // A number (the volume) and a text (the name, which a rename command
    // takes), each left and saved through each door.
    struct Row {
        char const* doors;
        char const* field;
        char const* keys;  // none: a click on the view; "": the field is not left
        bool fromTheMenu;  // else Ctrl+S
        std::string typed;
    };
    Row const rows[] = {
        {"Tab, Ctrl+S", volume, "Tab", false, "-6"},
        {"Shift+Tab, Ctrl+S", volume, "shift+Tab", false, "-9"},
        {"still in the field, Ctrl+S", volume, "", false, "-15"},
        {"a name still in the field, Ctrl+S", "Name", "", false, "Winds"},
        {"still in the field, File > Save", volume, "", true, "-4"},
        {"a name, Tab, Ctrl+S", "Name", "Tab", false, "Brass"},
        {"Tab, File > Save", volume, "Tab", true, "-3"},
        {"a click on the view, Ctrl+S", volume, nullptr, false, "-12"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.doors);
        // From a saved document: a value that reached it late in the row
        // before is saved first, so that the door's own save is looked at.
        if (!ShowsEditedMark(false)) {
            TypeKeys("ctrl+s");
            ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
        }
        ASSERT_NO_FATAL_FAILURE(TypeOver(row.field, row.typed, false));
        std::string const leave = row.keys == nullptr ? clickOnTheView()
                                  : *row.keys == '\0' ? std::string()
                                                      : "key --clearmodifiers " + std::string(row.keys);
        std::string const save = row.fromTheMenu ? clickOnFile() : "key --clearmodifiers ctrl+s";
        ASSERT_NO_FATAL_FAILURE(TypeAhead("windowfocus --sync " + window + " " + leave + " " + save));
        if (row.fromTheMenu && !ChooseMenuItem("Save")) {
            ADD_FAILURE() << "\"Save\" could not be chosen in the File menu:\n" << ComponentsText();
            TypeKeys("Escape");
        }
        bool const byName = row.field != volume;
        std::vector<SavedSequence> saved;
        EXPECT_TRUE(WaitNudging(
            [&] {
                saved = SavedSequences(mDocument);
                return saved.size() == 1 &&
                       (byName ? saved[0].name == row.typed : saved[0].volume == std::stod(row.typed)) &&
                       ShowsEditedMark(false);
            },
            30s))
            << (saved.empty() ? std::string("nothing saved")
                              : "saved \"" + saved[0].name + "\" at " + std::to_string(saved[0].volume) + " dB")
            << ", the field shows " << FieldText(row.field)
            << (ShowsEditedMark(true) ? ", the document is marked edited" : "") << ": "
            << ProgramHarness::Tail(mOutput);
    }

    // Ctrl+Q typed right after Tab: the document holds the value, so the
    // program asks, and "Save" (Return) saves it before quitting. (A click
    // on the view that a loaded machine drew out into a hold selects
    // nothing: the sequence is inspected again first, and saved.)
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
    // The click of the row before may still be on its way: the sequence is
    // inspected, and its volume field shown, right before the typing.
    auto const inspected = [&] { return FieldText("Name") == "Brass" && Field(volume) != "?"; };
    for (int attempt = 0; attempt < 4 && !WaitNudging(inspected, 3s); ++attempt) {
        PanelLine title;
        ASSERT_TRUE(WaitNudging([&] { return FindTitleBarOf("CSlateSequence", &title); }, 30s)) << PanelsText();
        ClickOnTitleBar(title);
    }
    ASSERT_TRUE(inspected()) << ComponentsText();
    ASSERT_NO_FATAL_FAILURE(TypeOver(volume, "-18", false));
    ASSERT_NO_FATAL_FAILURE(TypeAhead("windowfocus --sync " + window + " key --clearmodifiers Tab ctrl+q"));
    ComponentLine dontSave;
    ASSERT_TRUE(FindShown("TextButton", "Don't Save", &dontSave))
        << "no question before quitting: " << ProgramHarness::Tail(mOutput);
    int status = -1;
    bool const ended = AnswerSave([&] { return mProgram.WaitForExit(0ms, &status); });
    ASSERT_TRUE(ended) << "still running after \"Save\": " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(status, 0);
    AKDictionary file;
    ASSERT_TRUE(ProgramSessionFiles::ReadDocument(mDocument, &file));
    EXPECT_EQ(SavedVolume(file, "Brass"), -18.0);
}

// A value still being typed when the document window is closed (Ctrl+W,
// the window's close button and Quit ask the same question): the document
// holds it, so the program asks, and "Save" (Return) saves it.
TEST_F(OrvelPlayerTypedValues, AValueStillBeingTypedWhenTheDocumentClosesIsAskedAboutAndSaved)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    ASSERT_TRUE(ShowsEditedMark(false));
    ASSERT_NO_FATAL_FAILURE(TypeOver("Volume (dB)", "-21", false));
    ASSERT_NO_FATAL_FAILURE(
        TypeAhead("windowfocus --sync " + std::to_string(mWindow) + " key --clearmodifiers ctrl+w"));
    ComponentLine dontSave;
    ASSERT_TRUE(FindShown("TextButton", "Don't Save", &dontSave))
        << "no question before closing: " << ProgramHarness::Tail(mOutput);
    double saved = NAN;
    Window window = 0;
    bool const closed = AnswerSave([&] {
        AKDictionary file;
        if (ProgramSessionFiles::ReadDocument(mDocument, &file))
            saved = SavedVolume(file, "Strings");
        return saved == -21.0 && !FindWindow(kTitle, &window);
    });
    EXPECT_TRUE(closed) << "saved at " << saved << " dB" << (FindWindow(kTitle, &window) ? ", the window stays" : "")
                        << ": " << ProgramHarness::Tail(mOutput);
}

// A choice made in a combo box of the inspector (the sequence's starter
// key), then a save typed at once, while the program is stopped so that it
// reads them together: the file saved holds the choice, through each kind of
// choice (a popup item by keys or by a click, an arrow key on the box) and
// each save (Ctrl+S, File > Save, Ctrl+Q then "Save").
TEST_F(OrvelPlayerTypedValues, AChoiceMadeThenSavedAtOnceIsInTheFile)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    std::string const window = std::to_string(mWindow);
    auto const keyBox = [&](ComponentLine* found) {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* box = ProgramSessionDumps::FindControlOfLabel(components, "Starter Key", "ComboBox");
        if (box != nullptr && found != nullptr)
            *found = *box;
        return box != nullptr;
    };
    auto const shownKey = [&] {
        ComponentLine box;
        return keyBox(&box) ? box.Text() : std::string("?");
    };
    // The key a text of the box names: " " none, "A" the first.
    auto const keyOf = [](std::string const& text) {
        return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z' ? static_cast<unsigned int>(text[0] - 'A' + 1) : 0u;
    };
    auto const openThePopup = [&] {
        ComponentLine box;
        ASSERT_TRUE(WaitNudging([&] { return keyBox(&box); }, 30s)) << ComponentsText();
        ClickOn(box);
        ASSERT_TRUE(WaitNudging([&] { return MenuShows("B"); }, 30s)) << "no popup:\n" << ComponentsText();
    };
    auto const clickOnFile = [&] {
        ComponentLine file;
        EXPECT_TRUE(FindShown("MenuBarComponent::AccessibleItemComponent", "File", &file)) << ComponentsText();
        return "mousemove --sync " + std::to_string(file.rect.CentreX()) + " " + std::to_string(file.rect.CentreY()) +
               " click 1";
    };
    enum class Choice { kPopupKeys, kPopupClick, kArrowKey };
    struct Row {
        char const* doors;
        Choice choice;
        bool fromTheMenu;  // else Ctrl+S
    };
    Row const rows[] = {
        {"popup item by keys, Ctrl+S", Choice::kPopupKeys, false},
        {"arrow key on the box, Ctrl+S", Choice::kArrowKey, false},
        {"popup item by a click, Ctrl+S", Choice::kPopupClick, false},
        {"popup item by keys, File > Save", Choice::kPopupKeys, true},
        {"arrow key on the box, File > Save", Choice::kArrowKey, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.doors);
        if (!ShowsEditedMark(false)) {
            TypeKeys("ctrl+s");
            ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
        }
        std::string const before = shownKey();
        std::string choose;
        if (row.choice == Choice::kArrowKey) {
            // The box has the keys since the click that opened its popup
            // in the row before.
            choose = "key --clearmodifiers Down";
        } else {
            ASSERT_NO_FATAL_FAILURE(openThePopup());
            if (row.choice == Choice::kPopupKeys) {
                choose = "key --clearmodifiers Down Down Return";
            } else {
                // The popup triggers only the item it highlights, which it
                // does when the pointer rests on it.
                std::string const item = before == "D" ? "E" : "D";
                ComponentLine line;
                ASSERT_TRUE(MenuShows(item, &line)) << ComponentsText();
                MovePointerTo(line.rect.CentreX(), line.rect.CentreY());
                std::this_thread::sleep_for(300ms);
                XDoTool("mousemove_relative --sync 1 0 mousemove_relative --sync -- -1 0");
                std::this_thread::sleep_for(200ms);
                choose = "click 1";
            }
        }
        std::string const save = row.fromTheMenu ? clickOnFile() : "key --clearmodifiers ctrl+s";
        ASSERT_NO_FATAL_FAILURE(TypeAhead("windowfocus --sync " + window + " " + choose + " " + save));
        if (row.fromTheMenu && !ChooseMenuItem("Save")) {
            ADD_FAILURE() << "\"Save\" could not be chosen in the File menu:\n" << ComponentsText();
            TypeKeys("Escape");
        }
        ASSERT_TRUE(WaitNudging([&] { return shownKey() != before && !MenuShows("B"); }, 30s))
            << "no choice made: the box shows \"" << shownKey() << "\"\n"
            << ComponentsText();
        std::vector<SavedSequence> saved;
        EXPECT_TRUE(WaitNudging(
            [&] {
                saved = SavedSequences(mDocument);
                return saved.size() == 1 && saved[0].starterKey == keyOf(shownKey()) && ShowsEditedMark(false);
            },
            30s))
            << (saved.empty() ? std::string("nothing saved") : "saved key " + std::to_string(saved[0].starterKey))
            << ", the box shows \"" << shownKey() << "\""
            << (ShowsEditedMark(true) ? ", the document is marked edited" : "") << ": "
            << ProgramHarness::Tail(mOutput);
    }

    // Ctrl+Q typed right after a choice: the document holds it, so the
    // program asks, and "Save" (Return) saves it before quitting.
    if (!ShowsEditedMark(false)) {
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
    }
    ASSERT_NO_FATAL_FAILURE(openThePopup());
    ASSERT_NO_FATAL_FAILURE(
        TypeAhead("windowfocus --sync " + window + " key --clearmodifiers Down Down Return ctrl+q"));
    ComponentLine dontSave;
    ASSERT_TRUE(FindShown("TextButton", "Don't Save", &dontSave))
        << "no question before quitting: " << ProgramHarness::Tail(mOutput);
    unsigned int const chosen = keyOf(shownKey());
    int status = -1;
    bool const ended = AnswerSave([&] { return mProgram.WaitForExit(0ms, &status); });
    ASSERT_TRUE(ended) << "still running after \"Save\": " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(status, 0);
    std::vector<SavedSequence> const saved = SavedSequences(mDocument);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].starterKey, chosen);
}

// Every field that reads a typed number, through the program: each text is
// read as the number it says, or refused visibly (the field shows its value
// again and says why); never read as another number. Then Silent... in a
// track whose end the silence would move beyond the playable limit: Apply
// is off with its reason, and Return, which applies all the same, shows the
// handler's refusal; nothing is edited.
void OrvelPlayerTypedValues::EveryFieldReadsTheNumberTypedOrRefusesItVisibly()
{
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());

    // The sequence's parameters and its time selection.
    ASSERT_NO_FATAL_FAILURE(TypeRows({
        {"Volume (dB)", "-6", "Tab", "-6.000"},
        {"Volume (dB)", "0,5", "Return", ""},
        {"Volume (dB)", "inf", "Tab", ""},
        {"Preset Duration", "1e-3", "Tab", "0.001"},
        {"Duration", "0", "Tab", "0:00:00.000"},  // no time selection
        {"Begin", "0,5", "Return", ""},
        {"Duration", "-0.25", "Tab", ""},
    }));
    // Saved: what follows edits nothing.
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);

    // Scale...: its coefficient takes no minus sign and no infinity, and
    // Return on them scales nothing.
    ASSERT_NO_FATAL_FAILURE(ChooseCommand("Scale..."));
    ASSERT_TRUE(WaitNudging([&] { return Field("@Expand By") == "1.000"; }, 30s)) << ComponentsText();
    ASSERT_NO_FATAL_FAILURE(TypeRows({
        {"@Expand By", "-2", "Return", ""},
        {"@Expand By", "inf", "Return", ""},
        {"@Expand By", "nan", "Return", ""},
        {"@Expand By", "0.5", "Tab", "0.500"},
    }));
    ASSERT_NO_FATAL_FAILURE(CloseTheMiniDialog());
    EXPECT_TRUE(ShowsEditedMark(false)) << "a refused text ran a command: " << ProgramHarness::Tail(mOutput);

    // Silent..., inserting in the track: times take no comma and no minus.
    ASSERT_NO_FATAL_FAILURE(ChooseCommand("Silent..."));
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo("Append to Track(s)", "Insert in Track(s)"));
    // Inserting at a time shows that time, 0, in place of the track's end.
    ASSERT_TRUE(WaitNudging([&] { return Field("Insert At") == "0:00:00.000"; }, 30s))
        << "Insert At shows \"" << Field("Insert At") << "\"\n"
        << ComponentsText();
    ASSERT_NO_FATAL_FAILURE(TypeRows({
        {"Insert At", "-0.25", "Tab", ""},
        {"Insert At", "0,5", "Tab", ""},
        {"Insert At", "0.5", "Tab", "0:00:00.500"},
        {"Duration", "0,5", "Tab", ""},
        {"Duration", "-2", "Tab", ""},
        {"Duration", "2.5e-1", "Tab", "0:00:00.250"},
    }));
    EXPECT_EQ(Notice("Apply is off"), "") << "a notice shows while Apply can run";

    // 0.5 s plus this duration lies within the limit, but the track of 1 s
    // would end 0.4 s beyond it.
    ASSERT_NO_FATAL_FAILURE(TypeRows({{"Duration", "9999999999.4", "Tab", "2777777:46:39.400"}}));
    EXPECT_TRUE(WaitNudging([&] { return !Notice("Apply is off").empty(); }, 30s)) << "no reason why Apply is off:\n"
                                                                                   << ComponentsText();
    EXPECT_NE(Notice("Apply is off").find("would end beyond 10000000000 seconds"), std::string::npos)
        << Notice("Apply is off");
    SaveSnapshot("typed-silent-beyond-the-limit.png");
    // Return in the field applies all the same: the handler refuses, and
    // the block says why in the window.
    std::vector<ComponentLine> const components = Components();
    ComponentLine const* duration = FieldOf(components, "Duration");
    ASSERT_NE(duration, nullptr) << ComponentsText();
    ClickOn(*duration);
    TypeKeys("Return");
    EXPECT_TRUE(WaitNudging([&] { return !Notice("Not done: ").empty(); }, 30s))
        << "the refusal is not shown:\n"
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    EXPECT_NE(Notice("Not done: ").find("beyond the playable"), std::string::npos) << Notice("Not done: ");
    SaveSnapshot("typed-silent-refused.png");
    EXPECT_TRUE(ShowsEditedMark(false)) << "the refused silence edited the document";
    ASSERT_NO_FATAL_FAILURE(CloseTheMiniDialog());
    EXPECT_EQ(Notice("Not done: "), "") << "the notice outlived its dialog";

    // Repeat...: whole numbers are read whole, then limited to 1 to 10000
    // as the count's own range says; a text that is no number runs nothing.
    // (Repeat... needs a time selection.)
    ASSERT_NO_FATAL_FAILURE(ChooseCommand("Select All"));
    ASSERT_TRUE(WaitNudging([&] { return Field("Duration") == "0:00:01.000"; }, 30s)) << ComponentsText();
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(ChooseCommand("Repeat..."));
    ASSERT_TRUE(WaitNudging([&] { return Field("Repeat Count") == "1"; }, 30s)) << ComponentsText();
    ASSERT_NO_FATAL_FAILURE(TypeRows({
        {"Repeat Count", "1e3", "Tab", "1000"},
        {"Repeat Count", "1.5", "Tab", "2"},
        {"Repeat Count", "100000000", "Tab", "10000"},
        {"Repeat Count", "1e10", "Tab", "10000"},
        {"Repeat Count", "-2", "Tab", ""},
        {"Repeat Count", "1x", "Return", ""},
        {"Transposition", "nan", "Return", ""},
    }));
    ASSERT_NO_FATAL_FAILURE(CloseTheMiniDialog());
    EXPECT_TRUE(ShowsEditedMark(false)) << "a refused text ran Repeat: " << ProgramHarness::Tail(mOutput);

    // The player's rubric: its time and its wander.
    ASSERT_NO_FATAL_FAILURE(InspectTheSequencesPlayer());
    // A text longer than a C reader holds is read whole.
    std::string const longWow = "1." + std::string(62, '0') + "e-3";
    ASSERT_NO_FATAL_FAILURE(TypeRows({
        {"Speed Wow", "0.25", "Tab", "0.250"},
        {"Time (sec)", "0.5", "Tab", "0:00:00.500"},
        {"Speed Wow", "-1", "Tab", ""},
        {"Time (sec)", "0,5", "Tab", ""},
        {"Speed Wow", longWow.c_str(), "Tab", "0.001"},
    }));
    SaveSnapshot("typed-player-refused.png");
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
}

// Paste... of the whole sequence copied with the generic Copy, from the
// Edit menu or with Ctrl+C: inserted where its second would take the track
// past the playable limit, Apply is off with its reason; half a second
// earlier it is offered. (A copy of the sequence's player, which no track
// takes, comes between the doors, so each door's copy is the one pasted.)
void OrvelPlayerTypedValues::PasteOfASequenceCopiedWholeIsOfferedOnlyWithinTheLimit()
{
    struct Door {
        char const* name;
        std::function<void()> copy;
    };
    Door const doors[] = {
        {"Edit > Copy",
         [&] {
             ASSERT_TRUE(OpenMenu("Edit", InTheDocumentWindow)) << ComponentsText();
             ASSERT_TRUE(ChooseMenuItem("Copy")) << ComponentsText();
         }},
        {"Ctrl+C", [&] { TypeKeys("ctrl+c"); }},
    };
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        ASSERT_NO_FATAL_FAILURE(InspectTheSequencesPlayer());
        TypeKeys("ctrl+c");
        ASSERT_NO_FATAL_FAILURE(Inspect("CSlateSequence", "CInspRubricSeqParams"));
        ASSERT_NO_FATAL_FAILURE(door.copy());
        // Offered only once the sequence is copied: a player is no part.
        ASSERT_NO_FATAL_FAILURE(ChooseCommand("Paste..."));
        // Paste... keeps the mode chosen last.
        std::string shown;
        ASSERT_TRUE(WaitNudging(
            [&] {
                for (char const* mode : {"Append to Track(s)", "Insert in Track(s)"})
                    if (ProgramSessionDumps::FindComponent(Components(), "ComboBox", [&](ComponentLine const& c) {
                            return c.Text() == mode;
                        }) != nullptr)
                        shown = mode;
                return !shown.empty();
            },
            30s))
            << ComponentsText();
        if (shown != "Insert in Track(s)") {
            ASSERT_NO_FATAL_FAILURE(ChooseInCombo(shown, "Insert in Track(s)"));
        }
        ASSERT_NO_FATAL_FAILURE(TypeRows({{"Insert At", "9999999998.5", "Tab", "2777777:46:38.500"}}));
        EXPECT_EQ(Notice("Apply is off"), "") << "Apply is off for a paste within the limit";
        ASSERT_NO_FATAL_FAILURE(TypeRows({{"Insert At", "9999999999.5", "Tab", "2777777:46:39.500"}}));
        EXPECT_TRUE(WaitNudging([&] { return !Notice("Apply is off").empty(); }, 30s))
            << "Apply is offered for a paste beyond the limit:\n"
            << ComponentsText();
        EXPECT_NE(Notice("Apply is off").find("would end beyond 10000000000 seconds"), std::string::npos)
            << Notice("Apply is off");
        SaveSnapshot(std::string("paste-of-a-sequence-beyond-the-limit-") + (door.name[0] == 'E' ? "menu" : "keys") +
                     ".png");
        ASSERT_NO_FATAL_FAILURE(CloseTheMiniDialog());
    }
    EXPECT_TRUE(ShowsEditedMark(false)) << ProgramHarness::Tail(mOutput);
}

// The popup's Paste... follows the pasteboard when the popup opens: Ctrl+C
// and a click on the popup read together, before the column's next idle
// pass, offer the sequence just copied. The key and the click come in while
// the program does not run, as a fast hand on a loaded machine gives them.
void OrvelPlayerTypedValues::ThePopupOpenedRightAfterACopyOffersPaste()
{
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    std::string const window = std::to_string(mWindow);
    // Ctrl+C, then a click on the Time-Selection popup, read in one go.
    auto const copyAndOpenThePopup = [&] {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* popup = ProgramSessionDumps::FindControlOfLabel(components, "Apply", "ComboBox");
        ASSERT_NE(popup, nullptr) << ComponentsText();
        ASSERT_NO_FATAL_FAILURE(TypeAhead(
            "windowfocus --sync " + window + " key --clearmodifiers ctrl+c mousemove --sync " +
            std::to_string(popup->rect.CentreX()) + " " + std::to_string(popup->rect.CentreY()) + " click 1"));
        ASSERT_TRUE(WaitNudging([&] { return MenuShows("Paste..."); }, 30s)) << ComponentsText();
    };
    // First nothing was copied before, then the sequence's player (no part):
    // each time the popup was last filled with Paste... off.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round == 0 ? "nothing copied before" : "the player copied before");
        if (round > 0) {
            ASSERT_NO_FATAL_FAILURE(InspectTheSequencesPlayer());
            TypeKeys("ctrl+c");
            ASSERT_NO_FATAL_FAILURE(Inspect("CSlateSequence", "CInspRubricSeqParams"));
        }
        ASSERT_NO_FATAL_FAILURE(copyAndOpenThePopup());
        EXPECT_TRUE(ChooseMenuItem("Paste...")) << "Paste... is not offered right after the sequence was copied:\n"
                                                << ComponentsText();
        ASSERT_TRUE(WaitNudging(
            [&] {
                return ProgramSessionDumps::FindComponent(Components(), "ComboBox", [](ComponentLine const& c) {
                           return c.Text() == "Append to Track(s)" || c.Text() == "Insert in Track(s)";
                       }) != nullptr;
            },
            30s))
            << "no Paste dialog:\n"
            << ComponentsText();
        SaveSnapshot("paste-offered-right-after-a-copy.png");
        ASSERT_NO_FATAL_FAILURE(CloseTheMiniDialog());
    }
}

// Mingle... offers Apply only for a part it cuts: over a part that its cuts
// (0.05 to 0.2 s) would make more pieces of than Mingle makes, Apply is off
// with the command's own reason before anything runs, and Return, which
// applies all the same, is refused with that reason. The fixture's 1 s track
// is lengthened by silence between the rows, and Mingle works on all of it.
void OrvelPlayerTypedValues::MingleOffersApplyOnlyForAPartItCuts()
{
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());

    struct Row {
        char const* silence;  // appended to the track first ("" for none)
        char const* shown;    // the silence's duration as the field shows it
        bool refused;
    };
    Row const rows[] = {
        {"", "", false},                 // 1 s: about 8 pieces
        {"1100", "0:18:20.000", false},  // 1101 s: about 8800 pieces
        {"1000", "0:16:40.000", true},   // 2101 s: about 16800, more than 10000
        {"30000", "8:20:00.000", true},  // 32101 s
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string("silence of ") + row.silence + " s");
        if (*row.silence != '\0') {
            // Without a time selection Silent... appends to the track.
            ASSERT_NO_FATAL_FAILURE(ChooseCommand("Deselect"));
            ASSERT_NO_FATAL_FAILURE(ChooseCommand("Silent..."));
            ASSERT_NO_FATAL_FAILURE(ChooseInCombo("Append to Track(s)", "Append to Track(s)"));
            ASSERT_TRUE(WaitNudging([&] { return FieldOf(Components(), "Duration") != nullptr; }, 30s))
                << ComponentsText();
            ASSERT_NO_FATAL_FAILURE(TypeRows({{"Duration", row.silence, "Return", row.shown}}));
            ASSERT_NO_FATAL_FAILURE(CloseTheMiniDialog());
        }
        // Over the whole track (a silence applied leaves itself selected).
        ASSERT_NO_FATAL_FAILURE(ChooseCommand("Select All"));
        ASSERT_NO_FATAL_FAILURE(ChooseCommand("Mingle..."));
        ASSERT_TRUE(WaitNudging([&] { return Field("Jump Max") == "3"; }, 30s)) << ComponentsText();
        if (!row.refused) {
            EXPECT_EQ(Notice("Apply is off"), "") << "Apply is off for a part Mingle cuts";
            ASSERT_NO_FATAL_FAILURE(CloseTheMiniDialog());
            continue;
        }
        EXPECT_TRUE(WaitNudging([&] { return !Notice("Apply is off").empty(); }, 30s))
            << "Apply is offered for a part Mingle refuses:\n"
            << ComponentsText();
        EXPECT_NE(Notice("Apply is off").find("Mingle would cut about"), std::string::npos) << Notice("Apply is off");
        SaveSnapshot(std::string("mingle-too-many-pieces-") + row.silence + ".png");
        // Return in a field applies all the same: the command refuses with
        // the same reason, and the track keeps its zones.
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* jump = FieldOf(components, "Jump Max");
        ASSERT_NE(jump, nullptr) << ComponentsText();
        ClickOn(*jump);
        TypeKeys("Return");
        EXPECT_TRUE(WaitNudging([&] { return !Notice("Not done: ").empty(); }, 30s))
            << "the refusal is not shown:\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        EXPECT_NE(Notice("Not done: ").find("Mingle would cut about"), std::string::npos) << Notice("Not done: ");
        EXPECT_TRUE(ShowsEditedMark(false)) << "the refused Mingle edited the document";
        ASSERT_NO_FATAL_FAILURE(CloseTheMiniDialog());
    }
}

// The slate's rule bar follows the sequence's length at every door that
// changes it while its page shows the whole sequence: the fixture's 1 s
// track grows by a silence appended from Silent..., shrinks back with Undo,
// grows again with Redo and by a Duplicate of all of it, and Undo takes
// the duplicate back; a script of the Scripts menu erases the track past
// its end, and Undo takes that back. The bar is read from the screen (a length seen before
// draws the same bar again, another length another bar), and the page it
// shows from the document saved after each door.
TEST_F(OrvelPlayerTypedValues, TheRuleBarFollowsTheSequencesLengthAtEveryDoor)
{
    SaveFixtureDocument();
    AKNodeID track = 0;
    ProgramSessionFiles::TakeSavedObject<QVObjectTrack>(mDocument, [&](QVObjectTrack& saved) {
        track = saved.GetID();
        return true;
    });
    ASSERT_NE(track, 0);
    // The script of the Scripts menu that erases the track up to 5000 s,
    // past its end.
    fs::path const scripts = mHome / ".local/share/Orvel-Player/ScriptsInMenu";
    fs::create_directories(scripts);
    std::ofstream(scripts / "Erase To 5000.js")
        << "_QS_eraseOnTracks(_QS_getActiveDocument(), " << track << ", [0, 5000]);\n";
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    PanelLine rulebar;
    ASSERT_TRUE(WaitNudging(
        [&] {
            for (PanelLine const& panel : Panels())
                if (panel.name == "LRulebar" && panel.rect.width > 0)
                    rulebar = panel;
            return rulebar.rect.width > 0;
        },
        30s))
        << PanelsText();
    // The pointer away from the bar, so that no tip covers it.
    XDoTool("mousemove --sync " + std::to_string(rulebar.rect.x + rulebar.rect.width / 2) + " " +
            std::to_string(std::max(0, rulebar.rect.y - 200)));
    // The bars drawn after the doors, by the length shown (the first one
    // stands apart: the selected slate draws its bar in another colour).
    std::map<double, std::vector<uint32_t>> bars;
    // The page saved with the slate: {time, duration}.
    auto const page = [](AKDictionary const& file) {
        std::pair<double, double> shown{std::nan(""), std::nan("")};
        AKDictionary const* const found = ProgramSessionFiles::FindSavedObject(file, "Strings");
        if (found == nullptr || !found->GetValue(AKString("UIPeer")).IsAKDictionary())
            return shown;
        AKDictionary const& peer = AKValueGetasAKDictionary(found->GetValue(AKString("UIPeer")));
        AKValueGetasFloat64(peer.GetValue(AKString("Page.Time")), &shown.first, true);
        AKValueGetasFloat64(peer.GetValue(AKString("Page.Duration")), &shown.second, true);
        return shown;
    };

    // With no time selection yet, Silent... appends to the track.
    auto silence = [&] {
        ASSERT_NO_FATAL_FAILURE(ChooseCommand("Silent..."));
        ASSERT_NO_FATAL_FAILURE(ChooseInCombo("Append to Track(s)", "Append to Track(s)"));
        ASSERT_TRUE(WaitNudging([&] { return FieldOf(Components(), "Duration") != nullptr; }, 30s)) << ComponentsText();
        ASSERT_NO_FATAL_FAILURE(TypeRows({{"Duration", "2000", "Return", "0:33:20.000"}}));
        ASSERT_NO_FATAL_FAILURE(CloseTheMiniDialog());
    };
    auto duplicate = [&] {
        ASSERT_NO_FATAL_FAILURE(ChooseCommand("Select All"));
        ASSERT_NO_FATAL_FAILURE(ChooseCommand("Duplicate"));
    };
    struct Row {
        char const* door;
        std::function<void()> act;
        double from;  // the sequence's length before, in seconds
        double to;    // and after
    };
    Row const rows[] = {
        {"Silent appended", silence, 1.0, 2001.0},
        {"Undo", [&] { TypeKeys("ctrl+z"); }, 2001.0, 1.0},
        {"Redo", [&] { TypeKeys("ctrl+shift+z"); }, 1.0, 2001.0},
        {"Duplicate of all", duplicate, 2001.0, 4002.0},
        {"Undo of the duplicate", [&] { TypeKeys("ctrl+z"); }, 4002.0, 2001.0},
        {"Script erasing past the end",
         [&] {
             ASSERT_TRUE(OpenMenu("Scripts", InTheDocumentWindow)) << ComponentsText();
             ASSERT_TRUE(ChooseMenuItem("Erase To 5000")) << ComponentsText();
         },
         2001.0, 5000.0},
        {"Undo of the script", [&] { TypeKeys("ctrl+z"); }, 5000.0, 2001.0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.door) + ", " + std::to_string(row.from) + " s to " + std::to_string(row.to));
        std::vector<uint32_t> before;
        ASSERT_TRUE(WaitForRegionStill(rulebar.rect, &before));
        ASSERT_NO_FATAL_FAILURE(row.act());
        auto const seen = bars.find(row.to);
        bool const drawn = WaitNudging(
            [&] {
                std::vector<uint32_t> const now = GrabRegion(rulebar.rect);
                return seen != bars.end() ? now == seen->second : !now.empty() && now != before;
            },
            20s);
        SaveSnapshot(std::string("rulebar-length-") + row.door + ".png");
        EXPECT_TRUE(drawn) << "the rule bar does not show the sequence's new length:\n"
                           << ProgramHarness::Tail(mOutput);
        if (seen == bars.end()) {
            ASSERT_TRUE(WaitForRegionStill(rulebar.rect, &bars[row.to]));
        }
        AKDictionary file;
        EXPECT_TRUE(SaveAndRead(
            [&](AKDictionary const& saved) {
                auto const shown = page(saved);
                return std::fabs(shown.first) < 1e-6 && std::fabs(shown.second - row.to) < 1e-6;
            },
            &file))
            << "the saved page is " << page(file).first << " s + " << page(file).second << " s";
    }
    QuitAndCheckNothingIsLeft();
}

// The rows above, by group, each group in one started program (see
// ProgramSharedSession): a row opens its own copy of the fixture document,
// acts, and closes it unedited, as the program's quit would have found it.
struct SharedRow {
    char const* name;
    void (OrvelPlayerTypedValues::*body)();
};

struct SharedGroup {
    char const* name;
    std::vector<SharedRow> rows;
};

void PrintTo(SharedGroup const& group, std::ostream* stream) { *stream << group.name; }

SharedGroup const kSharedGroups[] = {
    {"Fields",
     {
         {"TextThatIsNotANumberLeavesTheVolume", &OrvelPlayerTypedValues::TextThatIsNotANumberLeavesTheVolume},
         {"AValueTypedForASequenceGoesToItWhenCtrlDSelectsItsCopy",
          &OrvelPlayerTypedValues::AValueTypedForASequenceGoesToItWhenCtrlDSelectsItsCopy},
         {"ABeginTypedWithoutATimeSelectionStaysAndTheDurationAgreesWithTheFields",
          &OrvelPlayerTypedValues::ABeginTypedWithoutATimeSelectionStaysAndTheDurationAgreesWithTheFields},
         {"EveryFieldReadsTheNumberTypedOrRefusesItVisibly",
          &OrvelPlayerTypedValues::EveryFieldReadsTheNumberTypedOrRefusesItVisibly},
     }},
    // The popup's row first: its first round wants nothing copied before,
    // and the pasteboard is the program's, shared by the rows.
    {"Commands",
     {
         {"ThePopupOpenedRightAfterACopyOffersPaste",
          &OrvelPlayerTypedValues::ThePopupOpenedRightAfterACopyOffersPaste},
         {"PasteOfASequenceCopiedWholeIsOfferedOnlyWithinTheLimit",
          &OrvelPlayerTypedValues::PasteOfASequenceCopiedWholeIsOfferedOnlyWithinTheLimit},
         {"MingleOffersApplyOnlyForAPartItCuts", &OrvelPlayerTypedValues::MingleOffersApplyOnlyForAPartItCuts},
     }},
};

class OrvelPlayerTypedValuesShared : public OrvelPlayerTypedValues, public ::testing::WithParamInterface<SharedGroup>
{};

TEST_P(OrvelPlayerTypedValuesShared, EachRowTypesIntoItsOwnDocument)
{
    SaveFixtureDocument();
    fs::path const fixture = mDocument;
    RunRows(
        GetParam().rows, [](SharedRow const& row) { return std::string(row.name); },
        [&](SharedRow const& row) {
            mDocument = RowCopyOf(fixture);
            ASSERT_NO_FATAL_FAILURE(OpenRowDocument(mDocument, kTitle));
            ASSERT_NO_FATAL_FAILURE((this->*row.body)());
            ASSERT_NO_FATAL_FAILURE(CloseRowDocument(false));
        });
}

INSTANTIATE_TEST_SUITE_P(Groups, OrvelPlayerTypedValuesShared, ::testing::ValuesIn(kSharedGroups),
                         [](::testing::TestParamInfo<SharedGroup> const& info) {
                             return std::string(info.param.name);
                         });
}  // namespace
