// The class registry: IDs, registration passes, masks, lineage and the
// look-ups of class arrays.

#include "tree/objects/AKClass.h"
#include "tree/objects/AKClassArray.h"
#include "tree/objects/AKClassID.h"
#include "tree/objects/AKClassMgr.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKStatus.h"
#include "foundation/text/AKStringArray.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/ObjectTestFixtures.h"
#include "tests/tree/fixtures/TreeTestClasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ObjectTestFixtures::HasLine;
using ObjectTestFixtures::Line;

// Builds an ID byte for byte, for values the string constructor does not give, such as a character
// after a null or a full eighth byte. The parameter takes a literal of exactly eight characters
// plus its closing null, so a wrong length does not compile.
AKClassID RawID(char const (&bytes)[9]) { return AKClassID::FromBytes(bytes); }

// --- Class IDs ---

struct CheckCase {
    AKClassID id;
    // Switches on the stricter rule for external classes: a leading underscore, accepted for a
    // built-in class, is reserved.
    bool external;
    char const* message;  // null: valid
};

TEST(AKClassIDTest, CheckClassIDGivesTheReasonOfEachFault)
{
    // The rows set the limits: two to seven characters, and after the first null just nulls. The
    // bytes a, b, null, c therefore fail although the ID prints as <ab>, and eight full bytes fail
    // because the last one has to be null.
    std::vector<CheckCase> const cases = {
        {AKClassID("ab"), false, nullptr},
        {AKClassID("_ab"), false, nullptr},
        {AKClassID("abcdefg"), true, nullptr},
        {AKClassID("Zz_09"), true, nullptr},
        {AKClassID("a"), false, "ID <a> is too short (2 chars min)"},
        {AKClassID("_"), false, "ID <_> is too short (2 chars min)"},
        {kAKNullClassID, false, "ID <> is too short (2 chars min)"},
        {AKClassID("_ab"), true, "ID <_ab> is reserved"},
        {AKClassID("a-b"), false, "ID <a-b> contains a bad character"},
        {AKClassID("a b"), true, "ID <a b> contains a bad character"},
        {RawID("ab\0c\0\0\0\0"), false, "ID <ab> contains a null character"},
        {RawID("abcdefgh"), false, "ID <abcdefgh> contains a null character"},
        {RawID("abcdef\0h"), false, "ID <abcdef> contains a null character"},
    };
    for (CheckCase const& c : cases) {
        // A filled string shows that a valid ID leaves the caller's message alone.
        AKString message("untouched");
        bool valid = AKClassMgr::CheckClassID(c.id, c.external, &message);
        SCOPED_TRACE(c.id.GetName().StdString());
        EXPECT_EQ(valid, c.message == nullptr);
        EXPECT_EQ(message.StdString(), c.message != nullptr ? c.message : "untouched");
    }
}

// The first character is the lowest byte, so the last one weighs most. With a = 0x61 and b = 0x62,
// "ab" is 0x6261 and "ba" is 0x6162, which puts "ba" first; "zz" (0x7A7A) comes before "aaa"
// (0x616161) because it is shorter. The string constructor cuts its input to seven characters.
TEST(AKClassIDTest, OrderIsTheLittleEndianNumberOfTheBytes)
{
    EXPECT_LT(AKClassID("ba"), AKClassID("ab"));
    EXPECT_EQ(AKClassID("ab").Number(), 0x6261ull);
    EXPECT_LT(AKClassID("zz"), AKClassID("aaa"));
    EXPECT_TRUE(kAKNullClassID.IsNull());
    EXPECT_EQ(AKClassID("abcdefghij").GetName().StdString(), "abcdefg");
}

// An ID is written without a length in front: "track" takes its five characters and three nulls.
TEST(AKClassIDTest, FileFormIsTheRawEightBytes)
{
    AKFile stream(kAKFileModeMemoryStream);
    ASSERT_EQ(stream.CreateForReadWrite(), 0);
    ASSERT_EQ(AKFileWriteAKClassID(stream, AKClassID("track")), 0);
    void const* data = nullptr;
    unsigned long long size = 0;
    ASSERT_EQ(stream.GetMemoryStreamDataPtr(&data, &size), 0);
    ASSERT_EQ(size, 8u);
    // Both strings are built with an explicit length of 8; from a plain char pointer they would
    // end at the first null and the padding would go unchecked.
    EXPECT_EQ(std::string(static_cast<char const*>(data), 8), std::string("track\0\0\0", 8));

    ASSERT_EQ(stream.SetPos(0), 0);
    AKClassID read;
    ASSERT_EQ(AKFileReadAKClassID(stream, &read), 0);
    EXPECT_EQ(read, AKClassID("track"));
    // The stream holds a single ID, so a second read meets the end and must report it.
    EXPECT_NE(AKFileReadAKClassID(stream, &read), 0);
}

TEST(AKClassIDTest, ValueFormIsTheNameAsAString)
{
    AKValue value = AKValueSetasAKClassID(AKClassID("sequenc"));
    EXPECT_EQ(AKValueGetasAKString(value).StdString(), "sequenc");

    AKClassID id("old");
    // Ten characters are cut to seven, which keeps the eighth byte null as CheckClassID demands.
    ASSERT_TRUE(AKValueGetasAKClassID(AKValueSetasAKString("abcdefghij"), &id));
    EXPECT_EQ(id, AKClassID("abcdefg"));
    EXPECT_EQ(id.fBytes[7], '\0');

    id = AKClassID("old");
    // A number does not convert: the form with an output pointer answers false and leaves its
    // target unchanged, while the short form answers the null ID.
    EXPECT_FALSE(AKValueGetasAKClassID(AKValueSetasSInt(12), &id));
    EXPECT_EQ(id, AKClassID("old"));
    EXPECT_TRUE(AKValueGetasAKClassID(AKValueSetasSInt(12)).IsNull());
}

// --- Registration passes ---

// Each test starts from an empty registry and leaves the program's classes
// registered again.
class AKClassMgrTest : public ::testing::Test
{
protected:
    // Emptying the registry also reopens it; once a pass is completed, no class can be added.
    void SetUp() override { registry.Terminate(); }
    // Has to succeed from whatever state a test leaves: completed, emptied after a fatal error, or
    // just begun. Tests such as those of the class arrays use the program's classes without
    // registering them.
    void TearDown() override { ASSERT_EQ(TreeTestRegisterClasses(), 0); }

    // Registers a class without constructor and destructor, which makes it abstract, and uses the
    // ID as its name when none is given. The record comes back before completion, so tests can
    // keep the pointer and check the links later.
    AKClass* Add(char const* id, char const* super, bool external = false, char const* name = nullptr)
    {
        AKClass* aClass = nullptr;
        AKClassInfo info{AKClassID(id), AKClassID(super), nullptr, nullptr, 0, name != nullptr ? name : id};
        EXPECT_EQ(registry.RegisterClass(info, external, &aClass), 0);
        return aClass;
    }
    // Takes a ready ID so that a malformed one can be planted. RegisterClass accepts it with 0,
    // because IDs are judged in RegisterComplete.
    AKClass* AddRaw(AKClassID id, char const* super, bool external, char const* name)
    {
        AKClass* aClass = nullptr;
        AKClassInfo info{id, AKClassID(super), nullptr, nullptr, 0, name};
        EXPECT_EQ(registry.RegisterClass(info, external, &aClass), 0);
        return aClass;
    }
    // The top class names itself as its super-class. That is accepted for this ID alone: the class
    // "self" further down does the same and is refused.
    AKClass* AddTop() { return Add("object", "object", false, "AKObject"); }

    std::vector<std::string> Names(AKStringArray const& names)
    {
        std::vector<std::string> result;
        for (AKString const& name : names)
            result.push_back(name.StdString());
        return result;
    }

    AKClassMgr& registry = AKClassMgr::sShared;
};

// Completion sorts the records by ID but hands out nothing new in that order: bits follow
// registration, and depth and lineage follow the super-classes. The four classes form one chain,
// object, ab, ba, ext, with the last one external.
TEST_F(AKClassMgrTest, RegisteredClassesAreSortedAndLinked)
{
    ASSERT_EQ(registry.RegisterBegin(), 0);
    AKClass* top = AddTop();
    AKClass* ab = Add("ab", "object");
    AKClass* ba = Add("ba", "ab");
    AKClass* ext = Add("ext", "ba", true);
    ASSERT_EQ(registry.RegisterComplete(nullptr), 0);

    ATArray<AKClass*> const& classes = registry.GetRegisteredClasses();
    ASSERT_EQ(classes.Count(), 4u);
    // "ba" before "ab": the first character weighs least.
    EXPECT_EQ(classes[0], ba);
    EXPECT_EQ(classes[1], ab);
    EXPECT_EQ(classes[2], ext);
    EXPECT_EQ(classes[3], top);

    EXPECT_EQ(registry.GetTopClass(), top);
    EXPECT_EQ(registry.GetClassOfID(AKClassID("ba")), ba);
    EXPECT_EQ(registry.GetClassOfID(AKClassID("nope")), nullptr);
    EXPECT_EQ(registry.GetClassOfID(kAKNullClassID), nullptr);

    EXPECT_EQ(top->GetSupClass(), nullptr);
    EXPECT_EQ(ba->GetSupClass(), ab);
    // The top class has depth 0, so ext, three links below it, has depth 3 and a lineage of four
    // entries, from the top class down to itself.
    EXPECT_EQ(ext->GetDepth(), 3u);
    ASSERT_EQ(ext->GetLineage().Count(), 4u);
    EXPECT_EQ(ext->GetLineage()[0], top);
    EXPECT_EQ(ext->GetLineage()[3], ext);

    // Bits in registration order; masks gather the ancestors' bits.
    EXPECT_EQ(top->GetQCastFlag(), 0x1u);
    EXPECT_EQ(ext->GetQCastFlag(), 0x8u);
    // The bits are 1, 2, 4 and 8 in order of registration. ba joins its own 4 to the 2 of ab and
    // the 1 of the top class, which makes 7; ext adds 8, which makes 15.
    EXPECT_EQ(ba->GetQCastMask(), 0x7u);
    EXPECT_EQ(ext->GetQCastMask(), 0xFu);

    // The family is the nearest built-in class.
    EXPECT_EQ(ba->GetFamilyID(), AKClassID("ba"));
    EXPECT_EQ(ext->GetFamilyID(), AKClassID("ba"));

    // Abstract because Add passes no constructor. Built-in and external come from the second
    // argument of RegisterClass.
    EXPECT_EQ(ext->GetFlags(), kAKClassFlagComplete | kAKClassFlagAbstract | kAKClassFlagExternal);
    EXPECT_EQ(top->GetFlags(), kAKClassFlagComplete | kAKClassFlagAbstract | kAKClassFlagBuiltIn);
    EXPECT_TRUE(ext->IsKindOfClass(ab));
    EXPECT_FALSE(ab->IsKindOfClass(ext));
}

TEST_F(AKClassMgrTest, RegistrationIsRefusedOnceClosed)
{
    ASSERT_EQ(registry.RegisterBegin(), 0);
    AddTop();
    {
        LogCapture log;
        // The pass is still open here, but it has begun and holds a class, so beginning again is
        // refused with the same error as after completion.
        EXPECT_EQ(registry.RegisterBegin(), kAKErrorClassRegisterClosed);
        EXPECT_TRUE(HasLine(log, Line(kAKErrorClassRegisterClosed, "kAKErrorClassRegisterClosed",
                                      "Registering classes stuff is closed")));
    }
    ASSERT_EQ(registry.RegisterComplete(nullptr), 0);

    LogCapture log;
    // Starts as a real pointer to show that a refused registration sets the caller's pointer to
    // null instead of leaving an old value in it.
    AKClass* late = registry.GetTopClass();
    AKClassInfo info{AKClassID("late"), AKClassID("object"), nullptr, nullptr, 0, "Late"};
    EXPECT_EQ(registry.RegisterClass(info, false, &late), kAKErrorClassRegisterClosed);
    EXPECT_EQ(late, nullptr);
    EXPECT_EQ(registry.RegisterBegin(), kAKErrorClassRegisterClosed);
    EXPECT_EQ(registry.RegisterComplete(nullptr), kAKErrorClassRegisterClosed);
    EXPECT_EQ(registry.GetRegisteredClasses().Count(), 1u);

    // Terminate is the way back from a completed registry to one that accepts a new pass.
    registry.Terminate();
    EXPECT_EQ(registry.GetTopClass(), nullptr);
    EXPECT_EQ(registry.RegisterBegin(), 0);
}

// A faulty built-in class fails the pass as a whole: the sound class "ok" goes too, and nothing
// stays pending. The emptied registry then accepts RegisterBegin without a Terminate.
TEST_F(AKClassMgrTest, BadIDOfABuiltInClassEmptiesTheRegistry)
{
    AddTop();
    Add("ok", "object");
    AddRaw(AKClassID("a-b"), "object", false, "Bad");
    // Opened after the registrations, so the lines it holds come from RegisterComplete.
    LogCapture log;
    EXPECT_EQ(registry.RegisterComplete(nullptr), kAKErrorClassInternalFatalError);
    EXPECT_TRUE(HasLine(log, Line(kAKErrorClassBadFormatedID, "kAKErrorClassBadFormatedID",
                                  "In class <Bad>, ID <a-b> contains a bad character")));
    EXPECT_TRUE(HasLine(log, Line(kAKErrorClassInternalFatalError, "kAKErrorClassInternalFatalError",
                                  "Internal classes bad coherency (Fatal Error)")));
    EXPECT_TRUE(registry.GetRegisteredClasses().IsEmpty());
    EXPECT_EQ(registry.CountPendingClasses(), 0u);
    EXPECT_EQ(registry.GetTopClass(), nullptr);
    EXPECT_EQ(registry.RegisterBegin(), 0);
}

TEST_F(AKClassMgrTest, BadIDOfAnExternalClassIsOnlyLeftOut)
{
    AddTop();
    Add("ok", "object");
    AddRaw(AKClassID("_ext"), "object", true, "Reserved");
    AddRaw(RawID("ab\0c\0\0\0\0"), "object", true, "Nul");
    AKStringArray rejected;
    LogCapture log;
    ASSERT_EQ(registry.RegisterComplete(&rejected), 0);
    // Rejected classes are listed by the name given at registration, here in the order they were
    // registered. The status stays 0, so a caller learns of them through this list and the log.
    EXPECT_EQ(Names(rejected), (std::vector<std::string>{"Reserved", "Nul"}));
    EXPECT_TRUE(HasLine(log, Line(kAKErrorClassBadFormatedID, "kAKErrorClassBadFormatedID",
                                  "In class <Reserved>, ID <_ext> is reserved")));
    EXPECT_EQ(registry.GetRegisteredClasses().Count(), 2u);
    EXPECT_NE(registry.GetClassOfID(AKClassID("ok")), nullptr);
}

TEST_F(AKClassMgrTest, DuplicateIDsFollowTheBuiltInAndExternalRules)
{
    {
        // The later external one is rejected.
        AddTop();
        AKClass* first = Add("dup", "object", false, "First");
        Add("dup", "object", true, "Second");
        AKStringArray rejected;
        LogCapture log;
        ASSERT_EQ(registry.RegisterComplete(&rejected), 0);
        EXPECT_TRUE(HasLine(log, Line(kAKErrorClassAlreadyExistID, "kAKErrorClassAlreadyExistID",
                                      "Classes <First> and <Second> has the same unique ID <dup>")));
        EXPECT_EQ(Names(rejected), (std::vector<std::string>{"Second"}));
        EXPECT_EQ(registry.GetClassOfID(AKClassID("dup")), first);
        // A completed registry is closed, so it has to be emptied before the next block can
        // register its classes.
        registry.Terminate();
    }
    {
        // An earlier external one gives way to a later built-in one; a third
        // external duplicate is compared with the survivor.
        AddTop();
        Add("dup", "object", true, "First");
        AKClass* second = Add("dup", "object", false, "Second");
        Add("dup", "object", true, "Third");
        AKStringArray rejected;
        ASSERT_EQ(registry.RegisterComplete(&rejected), 0);
        // First is dropped when the built-in Second turns up, and Third then loses against Second,
        // hence this order. Together with the top class two records remain.
        EXPECT_EQ(Names(rejected), (std::vector<std::string>{"First", "Third"}));
        EXPECT_EQ(registry.GetClassOfID(AKClassID("dup")), second);
        EXPECT_EQ(registry.GetRegisteredClasses().Count(), 2u);
        registry.Terminate();
    }
    {
        // Two built-in ones are fatal.
        AddTop();
        Add("dup", "object", false, "First");
        Add("dup", "object", false, "Second");
        // Neither built-in class may be dropped, so there is no survivor to choose and the pass
        // fails.
        EXPECT_EQ(registry.RegisterComplete(nullptr), kAKErrorClassInternalFatalError);
        EXPECT_TRUE(registry.GetRegisteredClasses().IsEmpty());
    }
}

// Rejection spreads down the chain: Orphan goes because its super-class is unknown, Child because
// Orphan is gone, Grand because Child is gone. That makes three rejected, with "object" and "keep"
// left.
TEST_F(AKClassMgrTest, UnknownSuperClassRejectsTheClassAndItsOrphans)
{
    AddTop();
    Add("keep", "object");
    Add("orphan", "missing", true, "Orphan");
    Add("child", "orphan", true, "Child");
    Add("grand", "child", true, "Grand");
    AKStringArray rejected;
    LogCapture log;
    ASSERT_EQ(registry.RegisterComplete(&rejected), 0);
    EXPECT_TRUE(HasLine(log, Line(kAKErrorClassUnknownSupClass, "kAKErrorClassUnknownSupClass",
                                  "In class <Orphan>, super-class <missing> is unknown")));
    EXPECT_EQ(rejected.Count(), 3u);
    EXPECT_EQ(registry.GetRegisteredClasses().Count(), 2u);
    EXPECT_EQ(registry.GetClassOfID(AKClassID("grand")), nullptr);
}

// The fault starts in an external class and ends up fatal: Ext is dropped for its unknown
// super-class, which leaves the built-in Inner without one. The rejected list names Ext even
// though the pass fails.
TEST_F(AKClassMgrTest, UnknownSuperClassOfABuiltInClassIsFatal)
{
    AddTop();
    Add("ext", "missing", true, "Ext");
    Add("inner", "ext", false, "Inner");
    AKStringArray rejected;
    EXPECT_EQ(registry.RegisterComplete(&rejected), kAKErrorClassInternalFatalError);
    EXPECT_EQ(Names(rejected), (std::vector<std::string>{"Ext"}));
    EXPECT_TRUE(registry.GetRegisteredClasses().IsEmpty());
}

TEST_F(AKClassMgrTest, ClassesThatNeverReachTheTopClassAreRefused)
{
    // A class naming itself, and two naming each other, would loop forever
    // when completed.
    AddTop();
    Add("self", "self", true, "Self");
    Add("ping", "pong", true, "Ping");
    Add("pong", "ping", true, "Pong");
    // Hang is not part of a loop but descends from one, so it cannot reach the top class either.
    // With Self, Ping and Pong that makes four refused; "fine" and "object" remain.
    Add("hang", "ping", true, "Hang");
    Add("fine", "object");
    AKStringArray rejected;
    ASSERT_EQ(registry.RegisterComplete(&rejected), 0);
    EXPECT_EQ(rejected.Count(), 4u);
    EXPECT_EQ(registry.GetRegisteredClasses().Count(), 2u);
    registry.Terminate();

    AddTop();
    // The same loop in a built-in class cannot be left out, so it fails the pass.
    Add("self", "self", false, "Self");
    EXPECT_EQ(registry.RegisterComplete(nullptr), kAKErrorClassInternalFatalError);
}

// "object" is an unknown super-class here, so "aa" goes and "bb" follows it. Both are external,
// which is why the pass still succeeds, with an empty result.
TEST_F(AKClassMgrTest, WithoutTheTopClassNothingLinks)
{
    Add("aa", "object", true);
    Add("bb", "aa", true);
    AKStringArray rejected;
    ASSERT_EQ(registry.RegisterComplete(&rejected), 0);
    EXPECT_EQ(rejected.Count(), 2u);
    EXPECT_EQ(registry.GetTopClass(), nullptr);
}

// Adds a bool to the registry fixture: whether the class that is one too many is external.
class AKClassMgrCountTest : public AKClassMgrTest, public ::testing::WithParamInterface<bool>
{};

// Class flags are single bits of a 64-bit number. The top class takes bit 0 and c1 to c63 take
// bits 1 to 63, so c64, the sixty-fifth class, finds none left.
TEST_P(AKClassMgrCountTest, TheSixtyFifthClassHasNoBit)
{
    bool lastExternal = GetParam();
    AddTop();
    std::vector<AKClass*> classes;
    for (int i = 1; i < 64; ++i) {
        std::string id = "c" + std::to_string(i);
        classes.push_back(Add(id.c_str(), "object"));
    }
    AKClass* sixtyFifth = Add("c64", "object", lastExternal, "Last");
    // Running out of bits does not fail the registration: a record comes back with flag and mask
    // 0, and the refusal waits for RegisterComplete.
    ASSERT_NE(sixtyFifth, nullptr);
    EXPECT_EQ(classes.back()->GetQCastFlag(), 1ull << 63);
    EXPECT_EQ(sixtyFifth->GetQCastFlag(), 0u);
    EXPECT_EQ(sixtyFifth->GetQCastMask(), 0u);

    AKStringArray rejected;
    LogCapture log;
    int status = registry.RegisterComplete(&rejected);
    EXPECT_TRUE(HasLine(log, Line(kAKErrorClassTooManyClasses, "kAKErrorClassTooManyClasses", "Too many classes")));
    if (lastExternal) {
        ASSERT_EQ(status, 0);
        EXPECT_EQ(Names(rejected), (std::vector<std::string>{"Last"}));
        EXPECT_EQ(registry.GetRegisteredClasses().Count(), 64u);
        // c63 hangs directly below the top class, so its mask is its own bit 63 and bit 0.
        EXPECT_EQ(registry.GetClassOfID(AKClassID("c63"))->GetQCastMask(), (1ull << 63) | 1u);
    } else {
        EXPECT_EQ(status, kAKErrorClassInternalFatalError);
        EXPECT_TRUE(registry.GetRegisteredClasses().IsEmpty());
    }
}

// Runs the test twice: with a built-in last class, which is fatal, and with an external one, which
// is merely rejected.
INSTANTIATE_TEST_SUITE_P(ExternalOrBuiltIn, AKClassMgrCountTest, ::testing::Bool());

TEST_F(AKClassMgrTest, ClassesBeyondTheSixtyFifthGetNoBitEither)
{
    AddTop();
    for (int i = 1; i < 70; ++i) {
        std::string id = "c" + std::to_string(i);
        AKClass* aClass = Add(id.c_str(), "object", true);
        // The test on i also guards the shift, since shifting a 64-bit value by 64 or more is
        // undefined.
        EXPECT_EQ(aClass->GetQCastFlag(), i < 64 ? 1ull << i : 0u) << id;
    }
    AKStringArray rejected;
    ASSERT_EQ(registry.RegisterComplete(&rejected), 0);
    // 69 classes and the top class make 70, and 64 have a bit, so c64 to c69 are rejected.
    EXPECT_EQ(rejected.Count(), 6u);
}

TEST_F(AKClassMgrTest, NamesAndCommentsAreSetBeforeCompletionOnly)
{
    AddTop();
    AKClass* track = Add("track", "object", false, "QVObjectTrack");
    // Until SetClassName is called, the display name is the name given at registration.
    EXPECT_EQ(track->GetDisplayName().StdString(), "QVObjectTrack");
    // With an empty plural, the plural is the display name with an s added: Track gives Tracks.
    ASSERT_EQ(AKClass::SetClassName(track, "track", "Track", ""), 0);
    EXPECT_EQ(track->GetUserName().StdString(), "track");
    EXPECT_EQ(track->GetPluralName().StdString(), "Tracks");
    ASSERT_EQ(AKClass::SetClassName(track, "track", "Track", "Many Tracks"), 0);
    EXPECT_EQ(track->GetPluralName().StdString(), "Many Tracks");
    ASSERT_EQ(AKClass::SetClassComments(track, "A track"), 0);
    ASSERT_EQ(registry.RegisterComplete(nullptr), 0);

    LogCapture log;
    // Completion freezes the texts: both setters are refused and the values set before stay. The
    // logged line names the class by its registration name, not by the display name Track.
    EXPECT_EQ(AKClass::SetClassName(track, "x", "X", "Xs"), kAKErrorClassAlreadyInited);
    EXPECT_TRUE(HasLine(log, Line(kAKErrorClassAlreadyInited, "kAKErrorClassAlreadyInited",
                                  "Class <QVObjectTrack> is already inited")));
    EXPECT_EQ(AKClass::SetClassComments(track, "later"), kAKErrorClassAlreadyInited);
    EXPECT_EQ(track->GetDisplayName().StdString(), "Track");
    EXPECT_EQ(track->GetComments().StdString(), "A track");
    EXPECT_EQ(AKClass::SetClassName(nullptr, "x", "X", ""), -1);
}

TEST_F(AKClassMgrTest, ClassCollectionFiltersByBaseAndFlags)
{
    AddTop();
    // The one record here with a constructor and a destructor, which makes its classes concrete.
    // It is registered twice, with the two IDs changed in between: "seq" directly below "playab",
    // and "single" one level further down below "player".
    AKClassInfo concrete{AKClassID("seq"), AKClassID("playab"), &TestItem::_ClassCtor, &TestItem::_ClassDtor, 0, "Seq"};
    Add("playab", "object");
    Add("player", "playab");
    ASSERT_EQ(registry.RegisterClass(concrete, false, nullptr), 0);
    concrete.fClassID = AKClassID("single");
    concrete.fSupClassID = AKClassID("player");
    ASSERT_EQ(registry.RegisterClass(concrete, false, nullptr), 0);
    Add("track", "object");
    ASSERT_EQ(registry.RegisterComplete(nullptr), 0);

    AKClass const* playab = registry.GetClassOfID(AKClassID("playab"));
    AKClassArray collection;
    // The filter keeps classes that descend from the base at any depth and have the flag. "playab"
    // and "player" are abstract and fall out; "track" is not below the base.
    registry.GetClassCollection(&collection, playab, kAKClassFlagConcrete);
    AKString text;
    collection.GrabAsStringList(&text, true);
    EXPECT_EQ(text.StdString(), "seq; single");
    // Flag 0 filters nothing, and the base itself is then part of the result. The call replaces
    // what the array held before.
    registry.GetClassCollection(&collection, playab, 0);
    collection.SortByID();
    collection.GrabAsStringList(&text, true);
    // Order by ID number: "seq" is the shortest and comes first; the others have six characters,
    // so the last one decides, b before e before r.
    EXPECT_EQ(text.StdString(), "seq; playab; single; player");
    registry.GetClassCollection(&collection, nullptr, 0);
    EXPECT_TRUE(collection.IsEmpty());
}

// --- Per-class hooks across registration passes ---

TEST_F(AKClassMgrTest, HooksLookAgainAfterANewPass)
{
    // SetUp emptied the registry, so the program's classes are needed again for a first look
    // through the hooks.
    ASSERT_EQ(TreeTestRegisterClasses(), 0);
    AKClass const* before = TestItem::_Class();
    ASSERT_NE(before, nullptr);
    AKClassQCast beforeFlag = TestItem::_ClassQCastFlag();

    // A new pass in another order: the records and the bits change.
    registry.Terminate();
    // A hook must not hand out a record it found in an earlier pass; with the registry empty it
    // answers null.
    EXPECT_EQ(TestItem::_Class(), nullptr);
    AddTop();
    // Fills a place ahead of TestItem: the top class takes bit 1, "pad" 2 and TestItem 4, so a
    // flag remembered from the first pass would be wrong.
    Add("pad", "object");
    AKClassInfo info = AKClassInfoOfConcrete<TestItem>(AKObject::_ClassID(), "TestItem");
    AKClass* item = nullptr;
    ASSERT_EQ(registry.RegisterClass(info, false, &item), 0);
    ASSERT_EQ(registry.RegisterComplete(nullptr), 0);

    EXPECT_EQ(TestItem::_Class(), item);
    EXPECT_EQ(TestItem::_ClassQCastFlag(), item->GetQCastFlag());
    EXPECT_NE(TestItem::_ClassQCastFlag(), beforeFlag);
    // Looking up the flag by ID gives the same bit as the class's own hook, and an unknown ID
    // gives the null flag.
    EXPECT_EQ(_AKClassInitStaticQCastF(AKClassID("tstItem")), item->GetQCastFlag());
    EXPECT_EQ(_AKClassInitStaticQCastF(AKClassID("nothere")), kAKNullClassQCast);
}

// --- Object memory ---

struct alignas(alignof(std::max_align_t)) AlignedPayload {
    long double value;
};

// A concrete class whose payload needs the strictest fundamental alignment, so its memory has to
// be aligned for more than a pointer. It has its own ID and hooks and inherits the rest from
// TestItem.
class AlignedItem : public TestItem
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(AlignedItem, "tstAlgn")

    AlignedItem() : TestItem(0) {}
    AlignedPayload fPayload{1.5L};
};

TEST_F(AKClassMgrTest, ObjectsKeepTheFundamentalAlignment)
{
    ASSERT_EQ(TreeTestRegisterClasses(), 0);
    // A completed registry takes no further class, so adding AlignedItem means starting over and
    // registering its whole line of super-classes with it.
    registry.Terminate();
    ASSERT_EQ(registry.RegisterClass(AKClassInfoOfAbstract<AKObject>(AKObject::_ClassID(), "AKObject"), false, nullptr),
              0);
    ASSERT_EQ(registry.RegisterClass(AKClassInfoOfAbstract<TestBaseObject>(AKObject::_ClassID(), "TestBaseObject"),
                                     false, nullptr),
              0);
    ASSERT_EQ(
        registry.RegisterClass(AKClassInfoOfConcrete<TestItem>(TestBaseObject::_ClassID(), "TestItem"), false, nullptr),
        0);
    ASSERT_EQ(
        registry.RegisterClass(AKClassInfoOfConcrete<AlignedItem>(TestItem::_ClassID(), "AlignedItem"), false, nullptr),
        0);
    ASSERT_EQ(registry.RegisterComplete(nullptr), 0);

    std::vector<AKObject*> objects;
    // The eight objects are alive together, so eight different addresses are checked and a single
    // lucky one does not pass the test.
    for (int i = 0; i < 8; ++i) {
        AKObject* object = AlignedItem::_ClassCtor();
        ASSERT_NE(object, nullptr);
        objects.push_back(object);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(_AKClassObjectGetHiddenClassPtr(object), AlignedItem::_Class());
        EXPECT_EQ(object->GetClass(), AlignedItem::_Class());
        // Reading the payload back shows that the constructor ran and that the class pointer kept
        // for the object does not overlap its data.
        EXPECT_EQ(static_cast<AlignedItem*>(object)->fPayload.value, 1.5L);
    }
    // The objects came from _ClassCtor and go back through the matching _ClassDtor; a plain delete
    // would bypass the class system's own allocation.
    for (AKObject* object : objects)
        AlignedItem::_ClassDtor(object);
    // Releasing a null pointer is allowed and does nothing.
    _AKClassObjectDealloc(nullptr);
}

// --- Class arrays ---

class AKClassArrayTest : public ::testing::Test
{
protected:
    // Google Test builds a new fixture for each test, so these look-ups run each time and find the
    // records of the current registration.
    AKClass const* item = TestItem::_Class();
    AKClass const* sub = TestSubItem::_Class();
    AKClass const* folder = TestFolder::_Class();
    AKClass const* base = TestBaseObject::_Class();
};

// Null entries are allowed in a class array but cannot be searched for: asking for null answers
// false although entry 2 is null, and sets the index to 0xFFFFFFFF. A sort by ID moves the null
// entry to the front.
TEST_F(AKClassArrayTest, FindsAndSorts)
{
    AKClassArray classes{folder, item, nullptr, sub};
    unsigned int index = 0;
    EXPECT_TRUE(classes.FindClass(sub, &index));
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(classes.FindClass(nullptr, &index));
    EXPECT_EQ(index, 0xFFFFFFFFu);
    EXPECT_TRUE(classes.FindClassByID(AKClassID("tstItem"), &index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(classes.FindClassByID(kAKNullClassID, &index));
    EXPECT_FALSE(classes.FindClassByID(AKClassID("nope"), &index));

    classes.SortByID();
    EXPECT_EQ(classes[0], nullptr);
    // Starts at 2 because entry 0 is the null one and has no ID to compare; the first pair is 1
    // and 2.
    for (unsigned int i = 2; i < classes.Count(); ++i)
        EXPECT_LT(classes[i - 1]->GetClassID(), classes[i]->GetClassID());

    AKClassArray named{sub, folder, item};
    named.SortByUserName();
    EXPECT_EQ(named[0], item);  // "Item" sorts before "TestFolder" and "TestSubItem"
    EXPECT_EQ(named[1], folder);
    EXPECT_EQ(named[2], sub);
}

// Null entries are passed over, and an array with no class left answers the top class. TestSubItem
// with its super-class TestItem gives TestItem; with TestFolder it gives TestBaseObject;
// AKObjectFolderRoot lies outside that branch, so adding it leads up to the top class.
TEST_F(AKClassArrayTest, CommonBaseClass)
{
    AKClass const* top = AKClass::GetTopClass();
    EXPECT_EQ(AKClassArray().GetCommonBaseClass(), top);
    EXPECT_EQ((AKClassArray{nullptr, nullptr}).GetCommonBaseClass(), top);
    EXPECT_EQ((AKClassArray{sub}).GetCommonBaseClass(), sub);
    EXPECT_EQ((AKClassArray{sub, item}).GetCommonBaseClass(), item);
    EXPECT_EQ((AKClassArray{item, nullptr, sub}).GetCommonBaseClass(), item);
    EXPECT_EQ((AKClassArray{sub, folder}).GetCommonBaseClass(), base);
    EXPECT_EQ((AKClassArray{sub, AKObjectFolderRoot::_Class(), folder}).GetCommonBaseClass(), top);
}

// The last argument says whether unknown entries are skipped. Skipping answers false when
// something was left out, so the result no longer matches the input by position. Without skipping,
// a null keeps the place and the answer is true. The target is replaced each time, not extended.
TEST_F(AKClassArrayTest, IDListsKeepOrSkipUnknownEntries)
{
    AKClassArray classes{item, nullptr, sub};
    AKClassIDArray ids;
    EXPECT_TRUE(classes.GrabClassIDs(&ids, false));
    ASSERT_EQ(ids.Count(), 3u);
    EXPECT_TRUE(ids[1].IsNull());
    EXPECT_FALSE(classes.GrabClassIDs(&ids, true));
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[1], AKClassID("tstSub"));

    AKClassIDArray mixed;
    mixed.Push(AKClassID("tstSub"));
    mixed.Push(AKClassID("nope"));
    mixed.Push(AKClassID("tstFold"));
    AKClassArray filled;
    EXPECT_FALSE(filled.FillWithClassIDs(mixed, true));
    EXPECT_EQ(filled, (AKClassArray{sub, folder}));
    EXPECT_TRUE(filled.FillWithClassIDs(mixed, false));
    EXPECT_EQ(filled, (AKClassArray{sub, nullptr, folder}));
}

// Covers the text form both ways with the same skip flag and return value as the ID lists. Output
// joins the IDs with a semicolon and a blank, and a null class kept in place leaves an empty field
// between two separators.
TEST_F(AKClassArrayTest, StringLists)
{
    AKString text("stale");
    EXPECT_TRUE(AKClassArray().GrabAsStringList(&text, true));
    EXPECT_TRUE(text.IsEmpty());

    AKClassArray classes{item, sub};
    EXPECT_TRUE(classes.GrabAsStringList(&text, true));
    EXPECT_EQ(text.StdString(), "tstItem; tstSub");

    AKClassArray withNull{item, nullptr, sub};
    EXPECT_FALSE(withNull.GrabAsStringList(&text, true));
    EXPECT_EQ(text.StdString(), "tstItem; tstSub");
    EXPECT_TRUE(withNull.GrabAsStringList(&text, false));
    EXPECT_EQ(text.StdString(), "tstItem; ; tstSub");

    AKClassArray filled;
    // The closing semicolon opens a third, empty field. It is skipped, which makes the answer
    // false although both named classes were found.
    EXPECT_FALSE(filled.FillWithStringList("tstItem; tstSub;", true));
    EXPECT_EQ(filled, classes);
    // Commas separate as well as semicolons, and blanks around a field are ignored. "tstItemXYZ"
    // is cut to seven characters like any ID and so finds "tstItem".
    EXPECT_TRUE(filled.FillWithStringList(" tstSub ,tstItemXYZ", false));
    EXPECT_EQ(filled, (AKClassArray{sub, item}));
    // Two semicolons make three fields; the two empty ones become null entries because nothing is
    // skipped.
    EXPECT_TRUE(filled.FillWithStringList("tstItem;;", false));
    EXPECT_EQ(filled, (AKClassArray{item, nullptr, nullptr}));
}

}  // namespace
