// Values typed into the inspector of the running program, end to end: the
// built Orvel-Player on an X server of the test's own opens a saved document
// with the sequence "Strings"; Ctrl+I shows the inspector and a click on the
// slate inspects the sequence. Text that is not a number is refused and the
// value kept; a value typed for
// the sequence goes to it even when Ctrl+D selects its copy before Return;
// a Begin typed on a sequence without a time selection stays where it was
// typed, and the duration shown is the one of the begin and end shown. The
// files saved with Ctrl+S are read back.

#include "engine/objects/QVObjectSequence.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OrvelPlayerTypedValues : public ProgramSequenceSession
{
protected:
    // The field on the line of the lowest label of that text (the time
    // selection's "Duration" lies below the object's).
    static ComponentLine const* FieldOf(std::vector<ComponentLine> const& components, std::string const& label)
    {
        ComponentLine const* lowest = nullptr;
        for (ComponentLine const& c : components)
            if (c.name.find("Label") != std::string::npos && c.Text() == label &&
                (lowest == nullptr || c.rect.y > lowest->rect.y))
                lowest = &c;
        if (lowest == nullptr)
            return nullptr;
        ComponentLine const* found = nullptr;
        for (ComponentLine const& c : components)
            if (c.name.find("TextEditor") != std::string::npos &&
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
    void TypeOver(std::string const& label, std::string const& text, bool commit = true)
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* field = FieldOf(components, label);
        ASSERT_NE(field, nullptr) << "no field for " << label << ":\n" << ComponentsText();
        ClickOn(*field);
        TypeKeys("ctrl+a");
        XDoTool("windowfocus --sync " + std::to_string(mWindow) + " type --clearmodifiers --delay 20 -- '" + text +
                "'");
        ASSERT_TRUE(WaitNudging([&] { return Field(label) == text; }, 30s))
            << label << " shows \"" << Field(label) << "\", not what was typed";
        if (commit)
            TypeKeys("Return");
    }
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
        sequences.push_back(saved);
        return false;
    });
    return sequences;
}

TEST_F(OrvelPlayerTypedValues, TextThatIsNotANumberLeavesTheVolume)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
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

    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerTypedValues, AValueTypedForASequenceGoesToItWhenCtrlDSelectsItsCopy)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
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
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerTypedValues, ABeginTypedWithoutATimeSelectionStaysAndTheDurationAgreesWithTheFields)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());
    // A duration of 0 removes the sequence's time selection.
    ASSERT_NO_FATAL_FAILURE(TypeOver("Duration", "0"));
    ASSERT_TRUE(
        WaitNudging([&] { return SecondsOf(Field("Duration")) == 0.0 && SecondsOf(Field("Begin")) == 0.0; }, 30s))
        << "the time selection stays: " << Field("Begin") << " - " << Field("End");

    // Begin 1: the selection starts at 1 (the shortest one), then End 1.5.
    ASSERT_NO_FATAL_FAILURE(TypeOver("Begin", "1"));
    EXPECT_TRUE(WaitNudging([&] { return SecondsOf(Field("Begin")) == 1.0; }, 30s))
        << "Begin 1 shows " << Field("Begin") << " - " << Field("End");
    ASSERT_NO_FATAL_FAILURE(TypeOver("End", "1.5"));
    EXPECT_TRUE(WaitNudging(
        [&] {
            return SecondsOf(Field("Begin")) == 1.0 && SecondsOf(Field("End")) == 1.5 &&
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
    EXPECT_NEAR(sequences[0].time - sequences[0].span / 2.0, 1.0, 1e-9);
    EXPECT_NEAR(sequences[0].span, 0.5, 1e-9);

    // Bounds off the thousandths, 0.9996 to 1.5004, show as 1.000 and 1.500:
    // the duration shown is theirs, 0.500 (not 0.501).
    ASSERT_NO_FATAL_FAILURE(TypeOver("Duration", "0.5004"));
    ASSERT_TRUE(WaitNudging([&] { return Field("Duration") != "0.5004"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(TypeOver("Begin", "0.9996"));
    ASSERT_TRUE(WaitNudging([&] { return Field("Begin") != "0.9996"; }, 30s));
    SaveSnapshot("typed-duration-agrees.png");
    EXPECT_EQ(SecondsOf(Field("Begin")), 1.0);
    EXPECT_EQ(SecondsOf(Field("End")), 1.5);
    EXPECT_NEAR(SecondsOf(Field("Duration")), 0.5, 1e-9)
        << Field("Begin") << " - " << Field("End") << " lasting " << Field("Duration");
    TypeKeys("ctrl+s");
    ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s));
    QuitAndCheckNothingIsLeft();
}

}  // namespace
