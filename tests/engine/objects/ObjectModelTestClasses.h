/*
 * Lets folder code run against light playables in place of the engine's own. SetUp fills the
 * shared class registry, adds the document type once and then installs the services; TearDown goes
 * the opposite way. The services and the type's ID live in function statics, so they outlast a
 * single SetUp and are shared by the files of one program.
 */
#pragma once

// Stand-ins for the object-model classes the folders name by ID (sequence,
// player base, single and multi-player), a plain concrete poolable, and a
// test environment registering them with the real folders, under a document
// type whose root takes the three folders.

#include "tree/objects/AKClassMgr.h"
#include "tree/objects/AKObjectFolderRoot.h"
#include "tests/engine/objects/EngineTreeFixtures.h"
#include "tests/tree/fixtures/FakeEngineServices.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectPoolable.h"

#include <gtest/gtest.h>

class TestPoolable : public QVObjectPoolable
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(TestPoolable, "tstPool")
    TestPoolable() : QVObjectPoolable(0) {}
};

// Links nothing when synchronised: it records the last parent and index it was given and counts
// the calls, so a test can see how its folder drove it.
class TestSequence : public QVObjectPlayable
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(TestSequence, "sequenc")
    TestSequence() : QVObjectPlayable(0, kQVPlayableKindSequence) {}
    // An unnamed sequence answers "Sequence", so callers do not see an empty name.
    AKString akmGetName() const override { return fName.IsEmpty() ? AKString("Sequence") : fName; }
    void SynchronizeFLFastLinks(AKObject* parent, unsigned int index) override
    {
        mParent = parent;
        mIndex = index;
        ++mSyncCount;
    }
    AKObject* mParent = nullptr;
    // Starts at 99 rather than 0, so that a call passing index 0 can be told from no call.
    unsigned int mIndex = 99;
    unsigned int mSyncCount = 0;
};

// Bears the class ID "cursor", so a dictionary node of that class loads as this type while this
// environment's registry is in place.
class TestCursor : public QVObjectZlayer
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(TestCursor, "cursor")
    TestCursor() : QVObjectZlayer(0, kQVPlayableKindCursor) {}
};

class TestAtomic : public QVObjectZlayer
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(TestAtomic, "atomic")
    TestAtomic() : QVObjectZlayer(0, kQVPlayableKindAtomic) {}
};

inline FakeEngineServices& ObjectModelServices()
{
    static FakeEngineServices sServices;
    return sServices;
}

// 0 means that no type has been added yet; the reference lets SetUp store the ID.
inline unsigned int& ObjectModelDocumentType()
{
    static unsigned int sType = 0;
    return sType;
}

class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AKClassID const object = AKObject::_ClassID();
        // Each class comes after the parent whose ID it names; AKObject, the root, names itself.
        RegisterClassesAfresh({
            AKClassInfoOfAbstract<AKObject>(object, "AKObject"),
            AKClassInfoOfConcrete<AKObjectFolderRoot>(object, "AKObjectFolderRoot"),
            AKClassInfoOfAbstract<QVObjectPoolable>(object, "QVObjectPoolable"),
            AKClassInfoOfAbstract<QVObjectPlayable>(QVObjectPoolable::_ClassID(), "QVObjectPlayable"),
            AKClassInfoOfAbstract<QVObjectZlayer>(QVObjectPlayable::_ClassID(), "QVObjectZlayer"),
            AKClassInfoOfConcrete<TestCursor>(QVObjectZlayer::_ClassID(), "TestCursor"),
            AKClassInfoOfConcrete<TestAtomic>(QVObjectZlayer::_ClassID(), "TestAtomic"),
            AKClassInfoOfConcrete<TestSequence>(QVObjectPlayable::_ClassID(), "TestSequence"),
            AKClassInfoOfConcrete<TestPoolable>(QVObjectPoolable::_ClassID(), "TestPoolable"),
            AKClassInfoOfConcrete<QVObjectFolderCursor>(object, "QVObjectFolderCursor"),
            AKClassInfoOfConcrete<QVObjectFolderSequence>(object, "QVObjectFolderSequence"),
            AKClassInfoOfConcrete<QVObjectFolderTemp>(object, "QVObjectFolderTemp"),
        });
        // A failed ASSERT in RegisterClassesAfresh only leaves that function, so this check keeps
        // SetUp from going on with a half-filled registry.
        if (::testing::Test::HasFatalFailure())
            return;
        // When the tests are repeated in one process, SetUp runs again but the static still holds
        // the ID, so the type is not added twice.
        if (ObjectModelDocumentType() == 0)
            ObjectModelDocumentType() = ObjectModelServices().AddDocumentType(
                {QVObjectFolderSequence::_ClassID(), QVObjectFolderCursor::_ClassID(), QVObjectFolderTemp::_ClassID()});
        AKEngineServices::Install(&ObjectModelServices());
    }
    void TearDown() override
    {
        // The services go before the registry is emptied, the reverse of SetUp.
        AKEngineServices::Install(nullptr);
        AKClassMgr::sShared.Terminate();
    }
};
