// The command parameter: its document and tree-action record, resetting and
// copying, and its options, whose getters take only the form of their own
// type and leave the caller's variable as it was when they refuse.

#include "tree/AKTree.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/engine/documents/DocumentTestObjects.h"
#include "tests/support/LogCapture.h"
#include "control/handler/QVGandlerParam.h"
#include "audio/plugins/QVPluginDescUID.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// --- Strict getters ---

// Reads one key with one getter from a sentinel: {answer, sentinel kept}.
using Probe = std::function<std::pair<bool, bool>(QVGandlerParam const&, AKString const&)>;

// The general case needs only operator==. The specializations for the two array types compare
// element by element instead, and they must stand before MakeProbe is first used with those types.
template <class T>
bool SameValue(T const& a, T const& b)
{
    return a == b;
}

// Arrays are equal when they have the same count and equal items in the same order.
template <class T>
bool SameArray(T const& a, T const& b)
{
    if (a.Count() != b.Count())
        return false;
    for (unsigned int i = 0; i < a.Count(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

template <>
bool SameValue(AKStringArray const& a, AKStringArray const& b)
{
    return SameArray(a, b);
}

template <>
bool SameValue(AKFilePathArray const& a, AKFilePathArray const& b)
{
    return SameArray(a, b);
}

// Wraps getters of different value types in one function type, so that they fit in one table.
// Where a getter name is overloaded, the explicit template argument picks the overload:
// MakeProbe<int> takes the int version of GetOptionAsSInt and MakeProbe<long long> the wider one.
template <class T>
Probe MakeProbe(bool (QVGandlerParam::*getter)(AKString const&, T*) const, T const& sentinel)
{
    return [getter, sentinel](QVGandlerParam const& param, AKString const& key) {
        // Each call starts again from the sentinel, so a value written by one probe cannot hide
        // what the next one does.
        T out = sentinel;
        bool const answer = (param.*getter)(key, &out);
        return std::make_pair(answer, SameValue(out, sentinel));
    };
}

AKStringArray StringArray(std::initializer_list<char const*> items)
{
    AKStringArray array;
    for (char const* item : items)
        array.Push(AKString(item));
    return array;
}

AKFilePathArray PathArray(std::initializer_list<char const*> items)
{
    AKFilePathArray array;
    for (char const* item : items)
        array.Push(AKFilePath(item));
    return array;
}

// One option of each stored form, and a key that is missing.
QVGandlerParam OptionsOfEveryForm()
{
    // The keys must agree with the key list and the accepted sets in the test below. A new form
    // needs an entry in all three places.
    QVGandlerParam param;
    param.WithOptionAsBool("Flag", true)
        .WithOptionAsSInt("Level", 3)
        .WithOptionAsSInt("Negative", -1)
        .WithOptionAsFloat64("Ratio", 0.5)
        .WithOptionAsAKString("Name", "track")
        .WithOptionAsAKFilePath("Path", AKFilePath("/a/b.wav"))
        .WithOptionAsAKTimeIntv("Range", AKTimeIntv{1.0, 2.0})
        .WithOptionAsAGPoint("Where", AGPoint{3.0, 4.0})
        .WithOptionAsAGRect("Box", AGRect{1.0, 2.0, 3.0, 4.0})
        .WithOptionAsAKStringArray("Names", StringArray({"a", "b"}))
        .WithOptionAsAKFilePathArray("Paths", PathArray({"/x.wav"}));
    return param;
}

// Tries each of the 17 getters on each of the 12 keys, 204 pairs in all. A getter must accept
// exactly the keys in its row, and on the others it must return false and leave the variable
// untouched.
TEST(QVGandlerParamOptionsTest, EachGetterTakesOnlyItsOwnForm)
{
    using Keys = std::set<std::string>;
    // The signed getters take both integers, but the unsigned rows list only Level: the stored -1
    // is refused instead of wrapping round to a huge number.
    Keys const integers = {"Level", "Negative"};
    // Level is absent on purpose: an integer is not converted for a getter of reals, nor a real
    // for a getter of integers.
    Keys const reals = {"Ratio"};
    // Strings and file paths are read by each other's getters, and by the class ID getter too. The
    // same holds between string arrays and path arrays.
    Keys const texts = {"Name", "Path"};
    Keys const arrays = {"Names", "Paths"};
    struct Row {
        char const* getter;
        Probe probe;
        Keys accepted;
    };
    // Each sentinel differs from the values stored under the accepted keys, so a write by a getter
    // would show.
    Row const rows[] = {
        {"Bool", MakeProbe<bool>(&QVGandlerParam::GetOptionAsBool, false), {"Flag"}},
        {"SInt32", MakeProbe<int>(&QVGandlerParam::GetOptionAsSInt, 77), integers},
        {"SInt64", MakeProbe<long long>(&QVGandlerParam::GetOptionAsSInt, 77), integers},
        {"UInt32", MakeProbe<unsigned int>(&QVGandlerParam::GetOptionAsUInt, 77), {"Level"}},
        {"UInt64", MakeProbe<unsigned long long>(&QVGandlerParam::GetOptionAsUInt, 77), {"Level"}},
        {"Float32", MakeProbe<float>(&QVGandlerParam::GetOptionAsFloat32, 7.0f), reals},
        {"Float64", MakeProbe<double>(&QVGandlerParam::GetOptionAsFloat64, 7.0), reals},
        {"AKTime", MakeProbe<AKTime>(&QVGandlerParam::GetOptionAsAKTime, 7.0), reals},
        {"AKTimeIntv", MakeProbe(&QVGandlerParam::GetOptionAsAKTimeIntv, AKTimeIntv{7.0, 8.0}), {"Range"}},
        {"AKClassID", MakeProbe(&QVGandlerParam::GetOptionAsAKClassID, AKClassID("sent")), texts},
        {"AKNodeID", MakeProbe<AKNodeID>(&QVGandlerParam::GetOptionAsAKNodeID, 77), integers},
        {"AKString", MakeProbe(&QVGandlerParam::GetOptionAsAKString, AKString("sentinel")), texts},
        {"AKFilePath", MakeProbe(&QVGandlerParam::GetOptionAsAKFilePath, AKFilePath("/sentinel/")), texts},
        {"AKStringArray", MakeProbe(&QVGandlerParam::GetOptionAsAKStringArray, StringArray({"s"})), arrays},
        {"AKFilePathArray", MakeProbe(&QVGandlerParam::GetOptionAsAKFilePathArray, PathArray({"/s/"})), arrays},
        {"AGPoint", MakeProbe(&QVGandlerParam::GetOptionAsAGPoint, AGPoint{7.0, 8.0}), {"Where"}},
        {"AGRect", MakeProbe(&QVGandlerParam::GetOptionAsAGRect, AGRect{7.0, 8.0, 9.0, 10.0}), {"Box"}},
    };
    char const* const keys[] = {"Flag",  "Level", "Negative", "Ratio", "Name",  "Path",
                                "Range", "Where", "Box",      "Names", "Paths", "Missing"};

    QVGandlerParam const param = OptionsOfEveryForm();
    for (Row const& row : rows) {
        for (char const* key : keys) {
            SCOPED_TRACE(std::string(row.getter) + " on " + key);
            std::pair<bool, bool> const result = row.probe(param, AKString(key));
            bool const accepted = row.accepted.count(key) != 0;
            EXPECT_EQ(result.first, accepted);
            // Only refusals are checked for the kept value here. What accepted getters deliver is
            // the matter of the next test.
            if (!accepted) {
                EXPECT_TRUE(result.second) << "a refused option changed the caller's variable";
            }
        }
    }
}

// A value too large for the variable is not refused but cut to its low bits, so a caller that
// needs the full value must use the wide getter.
TEST(QVGandlerParamOptionsTest, ValuesReadBackAtTheWidthAsked)
{
    QVGandlerParam param;
    param.WithOptionAsSInt("Big", 0x100000005LL)
        .WithOptionAsUInt("Wide", 0x1234567890ULL)
        .WithOptionAsAKNodeID("Node", 42)
        .WithOptionAsSInt("NodeWide", 0x100000007LL)
        .WithOptionAsFloat32("Quarter", 0.25f)
        .WithOptionAsAKTime("At", 1.5)
        .WithOptionAsAKString("LongClass", "sequenceX")
        .WithOptionAsAKClassID("Class", AKClassID("track"))
        .WithOptionAsUIntID<QVPluginDescUID>("Plugin", 0x6175667862706173ULL);

    int small = 0;
    long long big = 0;
    // 0x100000005 is 2 to the power 32 plus 5; the 32-bit variable receives the low half, 5, and
    // the getter still answers true.
    EXPECT_TRUE(param.GetOptionAsSInt("Big", &small));
    EXPECT_EQ(small, 5);
    EXPECT_TRUE(param.GetOptionAsSInt("Big", &big));
    EXPECT_EQ(big, 0x100000005LL);

    unsigned int low = 0;
    unsigned long long wide = 0;
    // The low eight hex digits of 0x1234567890 are 34567890.
    EXPECT_TRUE(param.GetOptionAsUInt("Wide", &low));
    EXPECT_EQ(low, 0x34567890u);
    EXPECT_TRUE(param.GetOptionAsUInt("Wide", &wide));
    EXPECT_EQ(wide, 0x1234567890ULL);

    AKNodeID node = 0;
    EXPECT_TRUE(param.GetOptionAsAKNodeID("Node", &node));
    EXPECT_EQ(node, 42);
    // Node IDs are narrowed in the same way: 0x100000007 comes back as 7, which could be the ID of
    // another node.
    EXPECT_TRUE(param.GetOptionAsAKNodeID("NodeWide", &node));
    EXPECT_EQ(node, 7);

    double real = 0.0;
    // 0.25 and 1.5 are exact in binary, so the trip through a float loses nothing and plain
    // equality is a fair test.
    EXPECT_TRUE(param.GetOptionAsFloat64("Quarter", &real));
    EXPECT_EQ(real, 0.25);
    EXPECT_TRUE(param.GetOptionAsFloat64("At", &real));
    EXPECT_EQ(real, 1.5);

    AKClassID classID;
    // A class ID keeps at most seven characters here: the nine of "sequenceX" are cut to
    // "sequenc".
    EXPECT_TRUE(param.GetOptionAsAKClassID("LongClass", &classID));
    EXPECT_EQ(classID, AKClassID("sequenc"));
    EXPECT_TRUE(param.GetOptionAsAKClassID("Class", &classID));
    EXPECT_EQ(classID, AKClassID("track"));

    QVPluginDescUID uid = 0;
    // A plug-in ID is stored as an ordinary unsigned option, so the wide unsigned getter reads it
    // back whole.
    EXPECT_TRUE(param.GetOptionAsUInt("Plugin", &wide));
    uid = wide;
    EXPECT_EQ(uid, 0x6175667862706173ULL);

    AKTimeIntv range = {};
    AGRect box = {};
    AKFilePathArray paths;
    QVGandlerParam const all = OptionsOfEveryForm();
    EXPECT_TRUE(all.GetOptionAsAKTimeIntv("Range", &range));
    EXPECT_EQ(range, (AKTimeIntv{1.0, 2.0}));
    EXPECT_TRUE(all.GetOptionAsAGRect("Box", &box));
    EXPECT_EQ(box, (AGRect{1.0, 2.0, 3.0, 4.0}));
    EXPECT_TRUE(all.GetOptionAsAKFilePathArray("Paths", &paths));
    EXPECT_TRUE(SameArray(paths, PathArray({"/x.wav"})));
}

// A key has one slot for all forms. Setting it as another type replaces both the value and the
// form, after which the old type's getter refuses it.
TEST(QVGandlerParamOptionsTest, SettingAKeyAgainKeepsTheLastValueAndForm)
{
    QVGandlerParam param;
    param.WithOptionAsSInt("Level", 3).WithOptionAsSInt("Level", 9);
    int level = 0;
    EXPECT_TRUE(param.GetOptionAsSInt("Level", &level));
    EXPECT_EQ(level, 9);

    param.WithOptionAsBool("Level", true);
    // Reset to a value that was never stored, so the check after the refusal can tell that nothing
    // was written.
    level = -4;
    EXPECT_FALSE(param.GetOptionAsSInt("Level", &level));
    EXPECT_EQ(level, -4);
    bool flag = false;
    EXPECT_TRUE(param.GetOptionAsBool("Level", &flag));
    EXPECT_TRUE(flag);
    // Three settings of one key leave one entry.
    EXPECT_EQ(param.GetOptions().Count(), 1u);
}

TEST(QVGandlerParamOptionsTest, AKeyThatIsNoKeyPathIsRefusedAndLogged)
{
    QVGandlerParam param;
    {
        LogCapture log;
        // One key contains a space and the other is empty. Both calls are refused with a log line
        // each, yet the first still returns the parameter, so the chain goes on.
        param.WithOptionAsBool("Sound Path", true).WithOptionAsSInt("", 1);
        std::vector<std::string> const lines = log.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("kAKErrorDictionaryInvalidKey"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("\"Sound Path\""), std::string::npos) << lines[0];
    }
    EXPECT_FALSE(param.HasOption("Sound Path"));
    // This covers the empty key as well, which HasOption was not asked about.
    EXPECT_TRUE(param.GetOptions().IsEmpty());
}

// --- Document, record, reset and copies ---

class QVGandlerParamTest : public ::testing::Test
{
protected:
    // Two documents are needed so that a parameter can be held against a tree that is not its own.
    // A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(mDocument.OnDocumentNew("Piece", 0, false), 0);
        ASSERT_EQ(mOther.OnDocumentNew("Other", 0, false), 0);
    }

    QVDocument mDocument{1, kQVDocumentFlagPrivate};
    QVDocument mOther{1, kQVDocumentFlagPrivate};
};

TEST_F(QVGandlerParamTest, TheRecordIsBoundToTheDocumentsTree)
{
    QVGandlerParam const param(&mDocument);
    EXPECT_EQ(param.GetDocument(), &mDocument);
    EXPECT_EQ(param.GetTreeActionParam().GetTree(), mDocument.GetTree());
    EXPECT_TRUE(param.HasTreeOwner(&mDocument));
    EXPECT_FALSE(param.HasTreeOwner(&mOther));
    // Null is never an owner. This holds even for the parameter without a document below, where
    // both sides are null and a bare comparison of pointers would say yes.
    EXPECT_FALSE(param.HasTreeOwner(nullptr));
    EXPECT_TRUE(param.GetOptions().IsEmpty());

    QVGandlerParam const none;
    EXPECT_EQ(none.GetDocument(), nullptr);
    EXPECT_EQ(none.GetTreeActionParam().GetTree(), nullptr);
    EXPECT_FALSE(none.HasTreeOwner(nullptr));
    EXPECT_FALSE(none.HasTreeOwner(&mDocument));

    QVGandlerParam const& shared = kQVNullGandlerParam;
    EXPECT_EQ(&shared, &kQVNullGandlerParam);
    EXPECT_EQ(shared.GetDocument(), nullptr);
    EXPECT_EQ(shared.GetTreeActionParam().GetTree(), nullptr);
    EXPECT_TRUE(shared.GetOptions().IsEmpty());
}

// A parameter after a command ran: a named action, a target, results and
// options.
void FillAsAfterACommand(QVGandlerParam* param, QVDocument* document)
{
    // The assertion below leaves only this helper, not the calling test. The reset test therefore
    // checks for itself that the parameter was filled.
    AKObject* const sequence = TestAddObject<TestSequence>(*document, nullptr, "Seq");
    ASSERT_NE(sequence, nullptr);
    AKTreeActionParam& action = param->GetTreeActionParam();
    action.SetActionName(8260, "New Sequences With Sounds...");
    action.WithTargetObject(sequence, kAKLinkModeLastChildren).WithTreeObject(sequence);
    action.SetResultFlags(kAKTreeActionDone | kAKTreeActionCreated);
    // The result is built on a copy of the selection, so the time range goes into the result and
    // not into the selection the command was given.
    AKTreeSel result = action.GetTreeSel();
    result.SetTimeSel(AKTimeIntv{1.0, 2.0});
    action.SetResultTreeSel(result);
    action.GetMoreInfo().SetValue("TrackPartR", AKValueSetasAKTimeIntv(AKTimeIntv{1.0, 2.0}));
    param->WithOptionAsAKString("Name", "x").WithOptionAsBool("Naked", true);
}

TEST_F(QVGandlerParamTest, ResetGivesAFreshParameter)
{
    QVGandlerParam param(&mDocument);
    FillAsAfterACommand(&param, &mDocument);
    // Without a filled parameter the checks after the reset would pass for the wrong reason.
    ASSERT_FALSE(param.GetTreeActionParam().GetResultTreeSel().IsEmpty());

    // The first turn clears a filled parameter and binds it to another document. The second starts
    // from that one and shows that a reset to null lets go of the tree as well.
    for (QVDocument* target : {&mOther, static_cast<QVDocument*>(nullptr)}) {
        param.Reset(target);
        AKTreeActionParam const& action = param.GetTreeActionParam();
        EXPECT_EQ(param.GetDocument(), target);
        EXPECT_EQ(action.GetTree(), target != nullptr ? target->GetTree() : nullptr);
        EXPECT_EQ(action.GetCommandID(), 0);
        EXPECT_TRUE(action.GetActionName().IsEmpty());
        EXPECT_EQ(action.GetTargetNode(), nullptr);
        EXPECT_TRUE(action.GetTreeSel().IsEmpty());
        EXPECT_EQ(action.GetResultFlags(), 0u);
        EXPECT_TRUE(action.GetResultTreeSel().IsEmpty());
        // Checked apart from IsEmpty, because the filled result carried a time range besides its
        // nodes.
        EXPECT_FALSE(action.GetResultTreeSel().HasTimeSel());
        EXPECT_TRUE(action.GetMoreInfo().IsEmpty());
        EXPECT_TRUE(param.GetOptions().IsEmpty());
    }
}

TEST_F(QVGandlerParamTest, CopiesCarryEverythingAndStayApart)
{
    QVGandlerParam param(&mDocument);
    FillAsAfterACommand(&param, &mDocument);

    QVGandlerParam copy(param);
    // Starts out bound to the other document, so the assignment has to replace the document and
    // the tree, not just fill in what is missing.
    QVGandlerParam assigned(&mOther);
    assigned = param;
    for (QVGandlerParam const* c : {&copy, &assigned}) {
        AKTreeActionParam const& action = c->GetTreeActionParam();
        AKTreeActionParam const& original = param.GetTreeActionParam();
        EXPECT_EQ(c->GetDocument(), &mDocument);
        EXPECT_TRUE(c->HasTreeOwner(&mDocument));
        EXPECT_EQ(action.GetCommandID(), original.GetCommandID());
        EXPECT_EQ(action.GetActionName(), original.GetActionName());
        EXPECT_EQ(action.GetTargetNode(), original.GetTargetNode());
        // Selections are compared by their ID, which the copies must share with the original.
        EXPECT_EQ(action.GetTreeSel().GetTreeSelID(), original.GetTreeSel().GetTreeSelID());
        EXPECT_EQ(action.GetResultFlags(), original.GetResultFlags());
        EXPECT_TRUE(action.GetResultTreeSel().HasTimeSel());
        EXPECT_EQ(action.GetMoreInfo(), original.GetMoreInfo());
        EXPECT_EQ(c->GetOptions(), param.GetOptions());
    }

    // Changes one option and the extra information in the copy only. The original must keep "x"
    // and its entry, which shows that the two do not share storage.
    copy.WithOptionAsAKString("Name", "changed");
    copy.GetTreeActionParam().GetMoreInfo().Clear();
    AKString name;
    EXPECT_TRUE(param.GetOptionAsAKString("Name", &name));
    EXPECT_EQ(name, AKString("x"));
    EXPECT_FALSE(param.GetTreeActionParam().GetMoreInfo().IsEmpty());
}

// The option stores only an ID; the node is looked up in whichever tree the caller passes. Every
// failure gives null: no tree, no node with that ID, an option of another form, or a missing key.
TEST_F(QVGandlerParamTest, NodeOptionsFindTheirNodeInTheTreeGiven)
{
    AKObject* const sequence = TestAddObject<TestSequence>(mDocument, nullptr, "Seq");
    ASSERT_NE(sequence, nullptr);
    AKNode* const node = sequence->GetNodeOwner();

    QVGandlerParam param(&mDocument);
    param.WithOptionAsAKNodeID("Target", node->GetID())
        .WithOptionAsAKNodeID("Unknown", 9999)
        .WithOptionAsAKString("Text", "2");
    AKTree const* const tree = mDocument.GetTree();
    EXPECT_EQ(param.GetOptionAsAKNode("Target", tree), node);
    EXPECT_EQ(param.GetOptionAsAKNode("Target", nullptr), nullptr);
    EXPECT_EQ(param.GetOptionAsAKNode("Unknown", tree), nullptr);
    EXPECT_EQ(param.GetOptionAsAKNode("Text", tree), nullptr);
    EXPECT_EQ(param.GetOptionAsAKNode("Missing", tree), nullptr);
}

}  // namespace

// Setting a whole dictionary merges it into the options. Mode goes from 1 to 7, InPlace is added,
// and TimeAt keeps its 2.0 because the dictionary does not mention it.
TEST(QVGandlerParamOptionsTest, AWholeDictionaryOfOptionsReplacesOnlyItsOwnKeys)
{
    QVGandlerParam param;
    param.WithOptionAsSInt("Mode", 1).WithOptionAsFloat64("TimeAt", 2.0);
    AKDictionary options;
    options.SetValue("Mode", AKValueSetasSInt(7));
    options.SetValue("InPlace", AKValueSetasBool(true));
    param.WithOptions(options);
    int mode = 0;
    double at = 0.0;
    bool inPlace = false;
    EXPECT_TRUE(param.GetOptionAsSInt("Mode", &mode));
    EXPECT_EQ(mode, 7);
    EXPECT_TRUE(param.GetOptionAsFloat64("TimeAt", &at));
    EXPECT_EQ(at, 2.0);
    EXPECT_TRUE(param.GetOptionAsBool("InPlace", &inPlace));
    EXPECT_TRUE(inPlace);
}
