// The registry of preference members: fields reached by offsets (copies
// describe themselves), dictionaries in both directions with the tag
// filter, equality, parameters strings with their warnings, and the log.

#include "foundation/system/AKLog.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "engine/preferences/QVPrefMemberArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// An owner with one field of every type, registered the way owners do.
struct Owner {
    // The registry finds a field by its distance from the registry itself. Copying a whole Owner
    // keeps those distances, so the copy's registry reaches the copy's own fields. It must stay
    // inside the same object as the fields it describes.
    QVPrefMemberArray members;
    bool flag = true;
    unsigned int count = 7;
    int offset = -7;
    float ratio = 1.5f;
    double seconds = 2.5;
    AKString name = "kept";
    AKFilePath path = "/kept/";
    AGColor color = AGColor(0x11223344u);
    AGInterval span = {1.0, 2.0};
    bool hidden = true;    // tag 2: never in dictionaries
    double ignored = 1.0;  // tag 4: never compared
    // Has no initial value of its own; registering an unsigned member sets it to zero.
    unsigned int grouped;  // group bit 0x10

    // Runs after the initialisers above, so registering overwrites them for numbers and bools:
    // count goes from 7 to 0, while name stays "kept". The order of the calls is also the order of
    // the log lines.
    Owner()
    {
        members.RegisterMember("S_Flag", "S.Flag", &flag, 0);
        members.RegisterMember("S_Count", "S.Count", &count, 1);
        members.RegisterMember("S_Offset", "S.Offset", &offset, 0);
        members.RegisterMember("S_Ratio", "S.Ratio", &ratio, 0);
        members.RegisterMember("S_Seconds", "S.Seconds", &seconds, 0);
        members.RegisterMember("S_Name", "S.Name", &name, 0);
        members.RegisterMember("S_Path", "S.Path", &path, 0);
        members.RegisterMember("S_Color", "S.Color", &color, 0);
        members.RegisterMember("S_Span", "S.Span", &span, 0);
        members.RegisterMember("S_Hidden", "S.Hidden", &hidden, 2);
        members.RegisterMember("S_Ignored", "S.Ignored", &ignored, 4);
        members.RegisterMember("S_Grouped", "S.Grouped", &grouped, 0x10);
    }

    // Each value differs from what a fresh Owner holds, so a field that a round trip misses shows
    // up as unequal. The fractions, such as 0.25 and 12.5, are exact in binary, so they can be
    // compared with ==.
    void Fill()
    {
        flag = true;
        count = 42;
        offset = -3;
        ratio = 0.25f;
        seconds = 12.5;
        name = "two words";
        path = "/some/where/";
        color = AGColor::FromRGBA(1, 2, 3, 4);
        span = {0.5, 1.5};
        hidden = true;
        ignored = 9.0;
        grouped = 5;
    }
};

TEST(QVPrefMemberArrayTest, RegistrationZeroesNumbersOnly)
{
    Owner const owner;
    EXPECT_FALSE(owner.flag);
    EXPECT_EQ(owner.count, 0u);
    EXPECT_EQ(owner.offset, 0);
    EXPECT_EQ(owner.ratio, 0.0f);
    EXPECT_EQ(owner.seconds, 0.0);
    EXPECT_EQ(owner.name, AKString("kept"));
    EXPECT_EQ(owner.path, AKFilePath("/kept/"));
    EXPECT_EQ(owner.members.Count(), 12u);
    EXPECT_FALSE(owner.members.IsModified());

    QVPrefMember const* member = owner.members.FindMemberByName("S_Seconds");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetKey(), AKString("S.Seconds"));
    EXPECT_EQ(member->GetValueType(), kQVPrefTypeFloat64);
    // The lookup takes the parameter name with its underscore, letter case included. Neither the
    // dictionary key nor an empty text finds a member.
    EXPECT_EQ(owner.members.FindMemberByName("S.Seconds"), nullptr);
    EXPECT_EQ(owner.members.FindMemberByName("s_seconds"), nullptr);
    EXPECT_EQ(owner.members.FindMemberByName(""), nullptr);
}

TEST(QVPrefMemberArrayTest, ACopiedOwnerDescribesItsOwnFields)
{
    Owner original;
    original.Fill();
    Owner copy = original;
    // Writes through the copied registry. Had it kept addresses instead of distances, these values
    // would land in the original.
    EXPECT_TRUE(copy.members.SetupFromParametersString("S_Count=99;S_Name=copied"));
    EXPECT_EQ(copy.count, 99u);
    EXPECT_EQ(copy.name, AKString("copied"));
    EXPECT_EQ(original.count, 42u);
    EXPECT_EQ(original.name, AKString("two words"));

    AKDictionary written;
    copy.members.WriteToDictionary(&written, 0);
    EXPECT_EQ(AKValueGetasUInt(written.GetValue("S.Count"), false), 99u);
}

TEST(QVPrefMemberArrayTest, DictionaryRoundTripKeepsEveryType)
{
    Owner source;
    source.Fill();
    AKDictionary dictionary;
    dictionary.SetValue("Other.Entry", AKValueSetasSInt(5));
    EXPECT_EQ(source.members.WriteToDictionary(&dictionary, 0), 0);
    EXPECT_TRUE(dictionary.ContainsKey("Other.Entry"));  // entries already there stay
    EXPECT_FALSE(dictionary.ContainsKey("S.Hidden"));
    // The colour is stored as its 32-bit pattern.
    EXPECT_EQ(AKValueGetasUInt(dictionary.GetValue("S.Color"), false), source.color.value);

    // A fresh owner, so whatever matches the source afterwards came from the dictionary.
    Owner target;
    EXPECT_EQ(target.members.ReadFromDictionary(dictionary, 0), 0);
    EXPECT_FALSE(target.hidden);  // not read: keeps its value
    // The dictionary did not carry this value, so it is evened out by hand; otherwise the
    // comparison would meet false against true.
    target.hidden = source.hidden;
    EXPECT_TRUE(target.members.AreEqualMemberValues(source.members));
    EXPECT_EQ(target.span.end, 1.5);
    EXPECT_EQ(target.ratio, 0.25f);
}

TEST(QVPrefMemberArrayTest, ReadingKeepsFieldsForMissingOrIllKindedEntries)
{
    Owner owner;
    // Fields start with known values that differ from the entries below, so a wrongly accepted
    // entry would be noticed.
    owner.Fill();
    AKDictionary dictionary;
    dictionary.SetValue("S.Count", AKValueSetasSInt(-5));         // negative for an unsigned
    dictionary.SetValue("S.Flag", AKValueSetasSInt(0));           // an integer for a bool
    dictionary.SetValue("S.Seconds", AKValueSetasAKString("3"));  // text for a real
    dictionary.SetValue("S.Path", AKValueSetasSInt(1));           // a number for a path
    dictionary.SetValue("S.Hidden", AKValueSetasBool(false));     // tag 2: never read
    owner.members.ReadFromDictionary(dictionary, 0);
    EXPECT_EQ(owner.count, 42u);
    EXPECT_TRUE(owner.flag);
    EXPECT_EQ(owner.seconds, 12.5);
    EXPECT_EQ(owner.path, AKFilePath("/some/where/"));
    EXPECT_TRUE(owner.hidden);
    EXPECT_EQ(owner.name, AKString("two words"));  // missing key
}

TEST(QVPrefMemberArrayTest, TheTagFilterTakesUngroupedAndMatchingGroups)
{
    struct Case {
        uint32_t tag;
        uint32_t filter;
        bool taken;
    };
    // Bit 2 in the tag rules out storage whatever the filter: tag 3 fails with filter 0 and 0x12
    // fails although its group matches. Filter 0 takes the rest. Otherwise a tag with group bits
    // must share one with the filter: 0x30 and 0x20 do, 0x10 and 0x20 do not. A tag without group
    // bits passes.
    Case const cases[] = {
        {0, 0, true},    {1, 0, true},        {2, 0, false},       {3, 0, false},
        {0x10, 0, true}, {0x10, 0x10, true},  {0x10, 0x20, false}, {0x30, 0x20, true},
        {0, 0x20, true}, {0x12, 0x10, false}, {1, 0x1, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << " filter " << c.filter);
        QVPrefMember const member("A_B", "A.B", c.tag, kQVPrefTypeBool, 0);
        EXPECT_EQ(member.IsSaveTag(c.filter), c.taken);
    }

    Owner owner;
    owner.Fill();
    AKDictionary dictionary;
    // The grouped member has tag 0x10, which shares no bit with 0x20, so it is left out. The count
    // has tag 1, no group bit, and is written.
    owner.members.WriteToDictionary(&dictionary, 0x20);
    EXPECT_FALSE(dictionary.ContainsKey("S.Grouped"));
    EXPECT_TRUE(dictionary.ContainsKey("S.Count"));
}

TEST(QVPrefMemberArrayTest, Equality)
{
    Owner a;
    Owner b;
    a.Fill();
    b.Fill();
    EXPECT_TRUE(a.members.AreEqualMemberValues(a.members));
    EXPECT_TRUE(a.members.AreEqualMemberValues(b.members));
    b.ignored = 100.0;  // tag 4
    EXPECT_TRUE(a.members.AreEqualMemberValues(b.members));
    // One end of an interval is enough to make two owners unequal: 0.75 against 0.5.
    b.span.beg = 0.75;
    EXPECT_FALSE(a.members.AreEqualMemberValues(b.members));
    b.span.beg = a.span.beg;
    // NaN is unequal even to itself, so two registries holding it differ by value.
    a.seconds = b.seconds = std::nan("");
    EXPECT_FALSE(a.members.AreEqualMemberValues(b.members));
    EXPECT_TRUE(a.members.AreEqualMemberValues(a.members));  // the same registry, even holding a NaN

    QVPrefMemberArray empty1;
    QVPrefMemberArray empty2;
    EXPECT_TRUE(empty1.AreEqualMemberValues(empty2));
    // Registries with different numbers of members are unequal.
    EXPECT_FALSE(empty1.AreEqualMemberValues(a.members));

    // A member of an unknown type never compares equal.
    QVPrefMember const odd("X", "X.Y", 0, 42, 0);
    int const x = 0;
    EXPECT_FALSE(odd.IsEqualMemberValue(&x, &x, odd));
}

TEST(QVPrefMemberArrayTest, ParametersStringsApplyGoodElementsAndWarnOnBadOnes)
{
    struct Case {
        char const* text;
        // True when at least one element was applied, even if others in the same text were
        // refused.
        bool applied;
        std::vector<std::string> warnings;  // the elements named, in order
        int warningCode;
    };
    // Code 507 stands for an element whose name is not found: a key with a dot, the wrong letter
    // case, an empty name or no "=" at all. Code 508 stands for a known name whose value is
    // refused. Elements made of blanks are passed over in silence. "S_Seconds=abc;S_Count=5" gives
    // one warning and still returns true, as the second element is applied.
    Case const cases[] = {
        {"S_Flag=1", true, {}, 0},
        {"S_Flag=true", false, {"S_Flag=true"}, 508},
        {"S_Flag=2", false, {"S_Flag=2"}, 508},
        {"S.Flag=1", false, {"S.Flag=1"}, 507},
        {"S_Flag", false, {"S_Flag"}, 507},
        {"=1", false, {"=1"}, 507},
        {"s_flag=1", false, {"s_flag=1"}, 507},
        {" ; ;\t;\n ; ", false, {}, 0},
        {"", false, {}, 0},
        {"S_Count=-1", false, {"S_Count=-1"}, 508},
        {"S_Seconds=abc;S_Count=5", true, {"S_Seconds=abc"}, 508},
        {"S_Count=5;Nope=3", true, {"Nope=3"}, 507},
        {"S_Color=red", false, {"S_Color=red"}, 508},
        {"S_Span=x", false, {"S_Span=x"}, 508},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        Owner owner;
        owner.Fill();
        LogCapture capture;
        EXPECT_EQ(owner.members.SetupFromParametersString(c.text), c.applied);
        std::vector<std::string> const lines = capture.Lines();
        // Stops the case if the counts differ, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(lines.size(), c.warnings.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            // The warning quotes the refused element as a whole, so the text to look for includes
            // the quotation marks.
            std::string const quoted = "\"" + c.warnings[i] + "\"";
            EXPECT_NE(lines[i].find(quoted), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find(std::to_string(c.warningCode)), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find(c.warningCode == 507 ? "Unknown parameter" : "Wrong value for parameter"),
                      std::string::npos);
        }
        // The registry never marks its owner modified.
        EXPECT_FALSE(owner.members.IsModified());
    }
    // The cast picks the form taking a C string. A null text applies nothing and returns false.
    EXPECT_FALSE(QVPrefMemberArray().SetupFromParametersString(static_cast<char const*>(nullptr)));
}

// Colour and interval texts hold ";", so they reach a member through its
// own conversion rather than a parameters string.
TEST(QVPrefMemberArrayTest, ColourAndIntervalTextForms)
{
    Owner owner;
    owner.Fill();
    // Copies of the members are enough, since a member holds a distance and not an address. The
    // registry passed to each call below supplies the place from which the field is reached.
    QVPrefMember const colour = *owner.members.FindMemberByName("S_Color");
    QVPrefMember const span = *owner.members.FindMemberByName("S_Span");
    // Three numbers suffice: the missing fourth becomes 255, fully opaque.
    EXPECT_TRUE(QVPrefMember(colour).SetupFromStringValue(&owner.members, "(9;8;7)"));
    EXPECT_EQ(owner.color, AGColor::FromRGBA(9, 8, 7, 255));
    // A refused text must leave the field as the last accepted text set it.
    EXPECT_FALSE(QVPrefMember(colour).SetupFromStringValue(&owner.members, "red"));
    EXPECT_EQ(owner.color, AGColor::FromRGBA(9, 8, 7, 255));
    EXPECT_TRUE(QVPrefMember(span).SetupFromStringValue(&owner.members, "(0.1;0.2)"));
    EXPECT_EQ(owner.span.end, 0.2);
    // An interval needs both ends. With one number missing the text is refused before anything is
    // stored, so 0.1 and 0.2 remain.
    EXPECT_FALSE(QVPrefMember(span).SetupFromStringValue(&owner.members, "(0.1)"));
    EXPECT_EQ(owner.span.beg, 0.1);
    // A member with type 0 has no conversion, so even a plain number is refused.
    QVPrefMember unknown("X", "X.Y", 0, 0, 0);
    EXPECT_FALSE(unknown.SetupFromStringValue(&owner.members, "1"));
}

TEST(QVPrefMemberArrayTest, ParametersStringsDropBlanksAndKeepLaterGoodValues)
{
    Owner owner;
    owner.Fill();
    LogCapture capture;
    // Blanks vanish everywhere, so a two-word value arrives as one word.
    EXPECT_TRUE(owner.members.SetupFromParametersString(" S_Name = two words ;\r\n S_Count=8;S_Flag=0;S_Count=x;"
                                                        "S_Seconds=0.125;S_Path=/a b/c/;S_Offset=-12;S_Ratio=2e-1"));
    EXPECT_EQ(owner.name, AKString("twowords"));
    EXPECT_EQ(owner.count, 8u);  // the refused second value keeps the first
    EXPECT_FALSE(owner.flag);
    EXPECT_EQ(owner.seconds, 0.125);
    EXPECT_EQ(owner.path, AKFilePath("/ab/c/"));
    EXPECT_EQ(owner.offset, -12);
    EXPECT_EQ(owner.ratio, 0.2f);
    // The single warning belongs to "S_Count=x"; the blank elements and line ends cause none.
    EXPECT_EQ(capture.Lines().size(), 1u);

    // A value may itself hold "=": the name ends at the first one.
    EXPECT_TRUE(owner.members.SetupFromParametersString("S_Name=a=b"));
    EXPECT_EQ(owner.name, AKString("a=b"));
    // Muted warnings stay silent.
    capture.Clear();
    // Muting applies to the whole program, so it must be paired with the unmute below or later
    // tests would miss their warnings.
    AKLogErrorMute();
    EXPECT_FALSE(owner.members.SetupFromParametersString("Nope=1"));
    AKLogErrorUnmute();
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(QVPrefMemberArrayTest, LogDescriptionsShowNameTypeAndValue)
{
    Owner owner;
    owner.Fill();
    // The largest unsigned value shows that the log prints an unsigned member as signed:
    // 4294967295 appears as -1.
    owner.count = 4294967295u;
    LogCapture capture;
    owner.members.LogDescriptions();
    std::vector<std::string> const lines = capture.Lines();
    ASSERT_EQ(lines.size(), owner.members.Count());
    char expected[128];
    // The name fills 36 columns and the type 12, each followed by a space. Building the line with
    // the same widths checks the padding exactly.
    std::snprintf(expected, sizeof(expected), "%-36s %-12s %s\n", "S_Flag", "bool", "true");
    EXPECT_EQ(lines[0], expected);
    std::snprintf(expected, sizeof(expected), "%-36s %-12s %s\n", "S_Count", "UInt", "-1");
    EXPECT_EQ(lines[1], expected);
    // "SInt" padded to 12 columns plus the separating space gives the nine spaces before the
    // value.
    EXPECT_NE(lines[2].find("SInt         -3\n"), std::string::npos);
    EXPECT_NE(lines[3].find("Float32      0.250000\n"), std::string::npos);
    EXPECT_NE(lines[4].find("Float64      12.500000\n"), std::string::npos);
    EXPECT_NE(lines[5].find("AKString     \"two words\"\n"), std::string::npos);
    EXPECT_NE(lines[6].find("AKFilePath   \"/some/where/\"\n"), std::string::npos);
    // Each colour channel is printed with three digits, so 1 appears as 001.
    EXPECT_NE(lines[7].find("AGColor      (001;002;003;004)\n"), std::string::npos);
    EXPECT_NE(lines[8].find("AGInterval   (0.500000;1.500000)\n"), std::string::npos) << lines[8];
}

}  // namespace
