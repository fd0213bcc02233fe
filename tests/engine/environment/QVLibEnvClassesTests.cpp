// With the engine started: its object classes as registered (IDs, bases,
// names, quick-cast bits in registration order), objects made through their
// class, a refused second registration, and the application properties.

#include "tree/objects/AKClass.h"
#include "tree/objects/AKClassMgr.h"
#include "foundation/files/AKFileUtils.h"
#include "tree/objects/AKObject.h"
#include "tree/objects/AKObjectFolderRoot.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValue.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectPoolable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One engine start serves the whole program: googletest runs SetUp before the first test and
// TearDown after the last, so the tests share one class registry and must delete their own objects
// and leave the engine running. A failed ASSERT in SetUp keeps the tests from running at all.
// googletest owns the environment registered below and deletes it.
class StartedEngine : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(QVLibEnv::Initialize(false), 0); }
    void TearDown() override { QVLibEnv::Terminate(); }
};
::testing::Environment* const sStartedEngine = ::testing::AddGlobalTestEnvironment(new StartedEngine);

// One row per registered class, in registration order.
struct ClassRow {
    char const* id;
    char const* baseID;
    char const* sourceName;
    // Compared inverted with IsAbstract(): true means objects of the class can be made.
    bool concrete;
    char const* name;
    char const* displayName;
    AKClassQCast ownFlag;  // the hook's _ClassQCastFlag()
};

// Each row is checked twice for its bit, through the registered class and through the static hook
// of the C++ type, so the two cannot drift apart unnoticed.
TEST(QVLibEnvClassesTest, EveryEngineClassIsRegisteredWithItsNamesAndQuickCastBit)
{
    // The order of the rows is itself checked: the first expects bit 1, the second 2, the third 4,
    // up to 2048 for the twelfth. A class added to the engine needs its row at its place in the
    // registration, or the rows after it fail.
    ClassRow const rows[] = {
        {"object", "object", "AKObject", false, "object", "Object", AKObject::_ClassQCastFlag()},
        {"foldRot", "object", "AKObjectFolderRoot", true, "root", "Root", AKObjectFolderRoot::_ClassQCastFlag()},
        {"poolab", "object", "QVObjectPoolable", false, "poolable", "Poolable", QVObjectPoolable::_ClassQCastFlag()},
        {"playab", "poolab", "QVObjectPlayable", false, "playable", "Playable", QVObjectPlayable::_ClassQCastFlag()},
        {"player", "playab", "QVObjectZlayer", false, "player", "Player", QVObjectZlayer::_ClassQCastFlag()},
        {"cursor", "player", "QVObjectCursor", true, "multi-player", "Multi-Player", QVObjectCursor::_ClassQCastFlag()},
        {"atomic", "player", "QVObjectAtomic", true, "single-player", "Single-Player",
         QVObjectAtomic::_ClassQCastFlag()},
        {"sequenc", "playab", "QVObjectSequence", true, "sequence", "Sequence", QVObjectSequence::_ClassQCastFlag()},
        {"track", "poolab", "QVObjectTrack", true, "track", "Track", QVObjectTrack::_ClassQCastFlag()},
        {"foldCrs", "object", "QVObjectFolderCursor", true, "player folder", "Player Folder",
         QVObjectFolderCursor::_ClassQCastFlag()},
        {"foldSeq", "object", "QVObjectFolderSequence", true, "sequence folder", "Sequence Folder",
         QVObjectFolderSequence::_ClassQCastFlag()},
        {"foldTmp", "object", "QVObjectFolderTemp", true, "temp folder", "Temp Folder",
         QVObjectFolderTemp::_ClassQCastFlag()},
    };
    // The loop only finds classes that have a row; this count catches a class registered without
    // one.
    EXPECT_EQ(AKClassMgr::sShared.GetRegisteredClasses().Count(), std::size(rows));
    AKClassQCast bit = 1;
    for (ClassRow const& row : rows) {
        SCOPED_TRACE(row.id);
        AKClass const* aClass = AKClass::GetClassOfID(AKClassID(row.id));
        // Fatal, because the checks below dereference the pointer.
        ASSERT_NE(aClass, nullptr);
        EXPECT_EQ(aClass->GetSupClassID(), AKClassID(row.baseID));
        EXPECT_EQ(aClass->GetSourceName(), AKString(row.sourceName));
        EXPECT_EQ(aClass->IsAbstract(), !row.concrete);
        EXPECT_TRUE(aClass->IsBuiltIn());
        EXPECT_EQ(aClass->GetUserName(), AKString(row.name));
        EXPECT_EQ(aClass->GetDisplayName(), AKString(row.displayName));
        // The plural comes from the display name, not the user name: "Multi-Player" gives
        // "Multi-Players".
        EXPECT_EQ(aClass->GetPluralName(), AKString(std::string(row.displayName) + "s"));

        // Each class its own bit, in registration order; its mask adds its ancestors'.
        EXPECT_EQ(aClass->GetQCastFlag(), bit);
        EXPECT_EQ(row.ownFlag, bit);
        AKClass const* base = aClass->GetSupClass();
        // A class without a base inherits nothing. For "cursor" the base is "player" with mask
        // 16+8+4+1 = 29, so the expected mask is 32+29 = 61.
        AKClassQCast const inherited = base != nullptr ? base->GetQCastMask() : 0;
        EXPECT_EQ(aClass->GetQCastMask(), bit | inherited);
        bit <<= 1;
    }
    EXPECT_EQ(AKClass::GetTopClass(), AKClass::GetClassOfID(AKClassID("object")));
}

// The constructor hooks return plain AKObject pointers, so the kind tests below must find the real
// class from the object, not from the pointer's static type.
TEST(QVLibEnvClassesTest, ObjectsAreMadeThroughTheirClassAndPassTheQuickCastTest)
{
    AKObject* root = AKObjectFolderRoot::_ClassCtor();
    ASSERT_NE(root, nullptr);
    // The object answers with its class's mask; the kind tests that follow agree with it.
    EXPECT_EQ(root->GetQCastMask(), AKObjectFolderRoot::_Class()->GetQCastMask());
    EXPECT_TRUE(root->IsKindOfT<AKObject>());
    EXPECT_TRUE(root->IsKindOfT<AKObjectFolderRoot>());
    // The root folder's mask is 2+1 = 3, which lacks the poolable bit 4.
    EXPECT_FALSE(root->IsKindOfT<QVObjectPoolable>());
    AKObjectFolderRoot::_ClassDtor(root);
    // The destructor hook accepts null.
    AKObjectFolderRoot::_ClassDtor(nullptr);

    AKObject* folder = QVObjectFolderSequence::_ClassCtor();
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->IsKindOfT<QVObjectFolderSequence>());
    EXPECT_FALSE(folder->IsKindOfT<QVObjectFolderCursor>());
    QVObjectFolderSequence::_ClassDtor(folder);

    AKObject* track = QVObjectTrack::_ClassCtor();
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->IsKindOfT<QVObjectPoolable>());
    // Track and playable are siblings under poolable: the track's mask 256+4+1 = 261 lacks the
    // playable bit 8.
    EXPECT_FALSE(track->IsKindOfT<QVObjectPlayable>());
    QVObjectTrack::_ClassDtor(track);

    // Every player is a player and a playable, and no sequence.
    for (AKObject* player : {QVObjectAtomic::_ClassCtor(), QVObjectCursor::_ClassCtor()}) {
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->IsKindOfT<QVObjectZlayer>());
        EXPECT_TRUE(player->IsKindOfT<QVObjectPlayable>());
        EXPECT_FALSE(player->IsKindOfT<QVObjectSequence>());
        // Deletes through the common entry point, which serves either concrete class, where the
        // objects above went through their own class's hook.
        AKClass::DeleteObject(player);
    }

    // A playable is a poolable: its class's mask holds both bits.
    AKClassQCast const playable = QVObjectPlayable::_Class()->GetQCastMask();
    // Masking with the flag and comparing with it again proves the bit is set: 13 & 4 gives 4.
    EXPECT_EQ(playable & QVObjectPoolable::_ClassQCastFlag(), QVObjectPoolable::_ClassQCastFlag());
    EXPECT_EQ(playable & AKObject::_ClassQCastFlag(), AKObject::_ClassQCastFlag());
}

// Asks a root set up for document type 1 which child classes it accepts.
TEST(QVLibEnvClassesTest, TheScoreRootTakesTheThreeFolders)
{
    AKObjectFolderRoot* root = AKNew<AKObjectFolderRoot>(nullptr);
    ASSERT_NE(root, nullptr);
    root->SetupRootAuthoChildClassesFromDocumentType(1);
    std::vector<AKClass const*> allowed;
    // The list ends with a null pointer, and a null list counts as empty, so a root without child
    // classes fails the comparison instead of crashing the loop.
    for (AKClass const** each = root->akmGetAuthoChildClasses(); each != nullptr && *each != nullptr; ++each)
        allowed.push_back(*each);
    // Vector equality checks the order too: the temp folder comes first here, although it is
    // registered last.
    EXPECT_EQ(allowed, (std::vector<AKClass const*>{QVObjectFolderTemp::_Class(), QVObjectFolderCursor::_Class(),
                                                    QVObjectFolderSequence::_Class()}));
    AKClass::DeleteObject(root);
}

// Relies on the registration already completed by the shared engine start.
TEST(QVLibEnvClassesTest, ASecondRegistrationIsRefusedAndChangesNothing)
{
    // Count and class pointer are taken before the second attempt, to compare with afterwards.
    unsigned int const count = AKClassMgr::sShared.GetRegisteredClasses().Count();
    AKClass const* root = AKObjectFolderRoot::_Class();
    LogCapture log;
    QVLibEnv::InitClasses();
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find(std::to_string(kAKErrorClassRegisterClosed)), std::string::npos);
    EXPECT_EQ(AKClassMgr::sShared.GetRegisteredClasses().Count(), count);
    // The same address shows that the class object was not replaced.
    EXPECT_EQ(AKObjectFolderRoot::_Class(), root);
}

TEST(QVLibEnvClassesTest, ApplicationProperties)
{
    AKValue value;
    EXPECT_EQ(QVLibEnv::GetApplicationProperty("ApplicationName", &value), 0);
    EXPECT_EQ(AKValueGetasAKString(value), AKString("Orvel-Player"));
    // The free function is checked to answer like the static method.
    EXPECT_EQ(QVGetApplicationProperty("ApplicationVersion", &value), 0);
    EXPECT_EQ(AKValueGetasAKString(value), AKString("1.7.0"));
    EXPECT_EQ(QVLibEnv::GetApplicationProperty("ApplicationDirPath", &value), 0);
    EXPECT_EQ(AKValueGetasAKFilePath(value), AKFileUtils::GetApplicationDirPath(nullptr));
    // Keeps the comparison above from passing on two empty paths.
    EXPECT_FALSE(AKValueGetasAKFilePath(value).IsEmpty());

    // Names must match whole and in case: "applicationName" differs in its first letter and
    // "ApplicationDir" is only the beginning of a known name.
    for (char const* unknown : {"applicationName", "", "ApplicationDir"}) {
        SCOPED_TRACE(unknown);
        LogCapture log;
        // Filled beforehand, so that the emptying done by a failed look-up shows.
        value = AKValueSetasAKString(AKString("stale"));
        EXPECT_EQ(QVLibEnv::GetApplicationProperty(unknown, &value), kQVErrorApplicationUnknownProperty);
        EXPECT_TRUE(value.IsEmpty());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find("Application don't have the property \"" + std::string(unknown) + "\""),
                  std::string::npos)
            << log.Lines()[0];
    }
    // A null result pointer is accepted for a known name, so a caller can ask only whether the
    // property exists.
    EXPECT_EQ(QVLibEnv::GetApplicationProperty("ApplicationName", nullptr), 0);
}

}  // namespace
