// The engine's services: what the object tree and the audio resources are
// answered once the engine installs them, and what they are answered again
// once it uninstalls them.

#include "tree/objects/AKClassArray.h"
#include "tree/AKEngineServices.h"
#include "tree/objects/AKObjectFolderRoot.h"
#include "audio/services/QVAudioServices.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/services/QVEngineServices.h"
#include "engine/environment/QVStandardFolders.h"
#include "tests/tree/fixtures/TreeTestClasses.h"

#include <gtest/gtest.h>

namespace {

// A document type registered with the engine, once per program.
unsigned int EngineDocumentType()
{
    // The initialiser runs on the first call alone, so later calls, from whichever test, return
    // the same number without registering a second type.
    static unsigned int const sType = [] {
        QVDocumentTypeMgr& types = QVDocumentTypeMgr::sShared;
        // The type is given the number count + 1, and the count read back below is that same
        // number: with 2 types already registered, both are 3.
        types.RegisterDocumentTypeInfo(QVDocumentTypeInfo(types.CountDocumentTypes() + 1, "Engine", "eng",
                                                          TestItem::_ClassID(), AKClassID("nope"),
                                                          TestFolder::_ClassID(), kAKNullClassID));
        return types.CountDocumentTypes();
    }();
    return sType;
}

// The classes a root folder of that type accepts, as the tree builds them.
AKClassArray RootClassesOf(unsigned int documentType)
{
    AKObjectFolderRoot* root = AKNew<AKObjectFolderRoot>(nullptr);
    root->SetupRootAuthoChildClassesFromDocumentType(documentType);
    AKClassArray classes;
    // The list ends with a null pointer and may itself be null, so both are checked before a class
    // is read.
    for (AKClass const** each = root->akmGetAuthoChildClasses(); each != nullptr && *each != nullptr; ++each)
        classes.Push(*each);
    // The classes are collected first, because the list walked above was obtained from this root.
    AKClass::DeleteObject(root);
    return classes;
}

// Installed services and standard paths are program-wide state. TearDown clears them even when a
// test stops at a failed assertion, so the next test starts without them.
class QVEngineServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { QVStandardFolders::SetStandardPath(kQVStandardFolderSettings, AKFilePath("/settings")); }
    void TearDown() override
    {
        QVEngineServices::Uninstall();
        QVStandardFolders::TerminateStandardPaths();
    }
};

TEST_F(QVEngineServicesTest, BothLayersAreAnsweredByTheEngineWhileInstalled)
{
    unsigned int type = EngineDocumentType();
    AKClassArray engineClasses{TestItem::_Class(), TestFolder::_Class()};

    QVEngineServices::Install();
    // This reference serves only while the engine stays installed. After Uninstall the test calls
    // Get() again to reach whatever answers then.
    AKEngineServices const& tree = AKEngineServices::Get();
    EXPECT_TRUE(tree.IsValidDocumentType(type));
    EXPECT_FALSE(tree.IsValidDocumentType(0));
    EXPECT_FALSE(tree.IsValidDocumentType(type + 1));
    // The comparison includes the order: the item class comes before the folder class, as in the
    // registration.
    EXPECT_EQ(RootClassesOf(type), engineClasses);
    EXPECT_TRUE(RootClassesOf(type + 1).IsEmpty());
    EXPECT_EQ(tree.GetSettingsFilePath("a.plist"), AKFilePath("/settings/a.plist"));
    EXPECT_EQ(QVAudioServices::Get().GetSettingsFilePath("b"), AKFilePath("/settings/b"));

    // The table is asked at every call, never copied at install.
    QVStandardFolders::SetStandardPath(kQVStandardFolderSettings, AKFilePath());
    EXPECT_TRUE(tree.GetSettingsFilePath("a.plist").IsEmpty());
    EXPECT_TRUE(QVAudioServices::Get().GetSettingsFilePath("b").IsEmpty());
    QVStandardFolders::SetStandardPath(kQVStandardFolderSettings, AKFilePath("/settings"));

    QVEngineServices::Uninstall();
    EXPECT_FALSE(AKEngineServices::Get().IsValidDocumentType(type));
    EXPECT_TRUE(RootClassesOf(type).IsEmpty());
    EXPECT_TRUE(AKEngineServices::Get().GetSettingsFilePath("a.plist").IsEmpty());
    EXPECT_TRUE(QVAudioServices::Get().GetSettingsFilePath("b").IsEmpty());
}

TEST_F(QVEngineServicesTest, UninstallingLeavesServicesInstalledByOthers)
{
    QVEngineServices::Install();
    // The tree layer now belongs to the test while the audio layer is still the engine's, so
    // Uninstall must decide for each layer separately whether there is something of its own to
    // remove.
    AKEngineServices::Install(&TreeTestServices());
    QVEngineServices::Uninstall();
    EXPECT_EQ(&AKEngineServices::Get(), &TreeTestServices());
    EXPECT_TRUE(QVAudioServices::Get().GetSettingsFilePath("b").IsEmpty());

    QVAudioServices other;
    // The same check with the layers swapped: here the audio services are replaced and the tree
    // services are the engine's.
    QVEngineServices::Install();
    QVAudioServices::Install(&other);
    QVEngineServices::Uninstall();
    EXPECT_EQ(&QVAudioServices::Get(), &other);
    EXPECT_FALSE(AKEngineServices::Get().IsValidDocumentType(EngineDocumentType()));
    // Uninstall in TearDown passes over services of others, so this local object has to be taken
    // out here, before it goes out of scope.
    QVAudioServices::Install(nullptr);
}

TEST_F(QVEngineServicesTest, DestroyedServicesTakeThemselvesOut)
{
    {
        // One object serves both layers, so the end of this block must clear two registrations.
        QVEngineServices local;
        AKEngineServices::Install(&local);
        QVAudioServices::Install(&local);
    }
    // Asking now would touch a destroyed object under the sanitizers.
    EXPECT_FALSE(AKEngineServices::Get().IsValidDocumentType(EngineDocumentType()));
    EXPECT_TRUE(QVAudioServices::Get().GetSettingsFilePath("b").IsEmpty());
}

}  // namespace
