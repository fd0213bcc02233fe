// The engine's answers to the sound providers: start options, localisation,
// the open documents, the bounce jobs' documents and the provider IDs a
// document's tracks name, as the provider manager uses them.

#include "tree/objects/AKClassMgr.h"
#include "tree/objects/AKObjectFolderRoot.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/documents/QVDocumentProviderMarks.h"
#include "engine/services/QVEngineServices.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/providers/QVProviderReleaseQueue.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace SoundFixtures;

namespace {

// Gives the whole test run a class registry holding the folder root and its base, registered
// between RegisterBegin and RegisterComplete. The shared registry is terminated first, so that the
// registration starts afresh, and again once the tests have run. googletest owns the instance
// handed to it and deletes it.
class DocumentEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AKClassMgr& registry = AKClassMgr::sShared;
        registry.Terminate();
        ASSERT_EQ(registry.RegisterBegin(), 0);
        ASSERT_EQ(
            registry.RegisterClass(AKClassInfoOfAbstract<AKObject>(AKObject::_ClassID(), "AKObject"), false, nullptr),
            0);
        ASSERT_EQ(
            registry.RegisterClass(
                AKClassInfoOfConcrete<AKObjectFolderRoot>(AKObject::_ClassID(), "AKObjectFolderRoot"), false, nullptr),
            0);
        ASSERT_EQ(registry.RegisterComplete(nullptr), 0);
    }
    void TearDown() override { AKClassMgr::sShared.Terminate(); }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DocumentEnvironment());

// The services, the provider manager and gQVLib outlive a single test, so the teardown puts back
// what a test may have changed in them.
class QVEngineProviderServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { QVEngineServices::Install(); }
    void TearDown() override
    {
        // The manager goes first, while the services it asks are still installed.
        QVProviderMgr::sShared.Terminate();
        QVEngineServices::Uninstall();
        gQVLib.SetupForCompleteApplication();
    }
};

TEST_F(QVEngineProviderServicesTest, OptionsAndLocalisation)
{
    QVAudioServices const& services = QVAudioServices::Get();
    EXPECT_TRUE(services.IsRealTimeLoadingOn());
    EXPECT_TRUE(services.IsWaveformBuildingOn());
    // The string names the waveform option alone, and real-time loading reads off afterwards: the
    // parameters replace the options in force, they don't add to them.
    gQVLib.SetupFromParametersString("Waveform=1");
    EXPECT_FALSE(services.IsRealTimeLoadingOn());
    EXPECT_TRUE(services.IsWaveformBuildingOn());
    EXPECT_STREQ(services.LocaleGetString("(Unknown Format)"), "(Unknown Format)");
    ATArray<QVDocument*> documents;
    // A null entry goes in beforehand, so an empty array afterwards shows that the call clears
    // what it is given.
    documents.Push(nullptr);
    services.GetBounceUsedPrivateDocuments(&documents);
    EXPECT_TRUE(documents.IsEmpty());
}

// Sounds the open documents' tracks name stay; the others go, and the
// "Providers" list of a document holds its own sounds only.
TEST_F(QVEngineProviderServicesTest, ProvidersOfOpenDocuments)
{
    gQVLib.SetupFromParametersString("");  // load at once
    TempFolder folder;
    SoundRecipe recipe;
    QVProviderMgr& mgr = QVProviderMgr::sShared;
    ATArray<QVProvider*> providers;
    for (char const* name : {"a.wav", "b.wav", "c.wav"}) {
        ASSERT_TRUE(WriteSoundFile(folder.File(name), recipe));
        providers.Push(mgr.RegisterProvider(EnginePath(folder.File(name))));
    }
    // Constructing a document is enough to list it as open, in order of creation.
    auto first = std::make_unique<QVDocument>(0u, 0u);
    auto second = std::make_unique<QVDocument>(0u, 0u);
    ATArray<QVDocument*> open;
    QVAudioServices::Get().GetOpenDocuments(&open);
    ASSERT_EQ(open.Count(), 2u);
    EXPECT_EQ(open[0], first.get());

    // The first document names c.wav, the second a.wav and 50000, an ID none of the three sounds
    // is expected to have. Nobody names b.wav.
    QVDocumentProviderMarks::SetActiveProviderIDsForTesting(first.get(), {providers[2]->GetID()});
    QVDocumentProviderMarks::SetActiveProviderIDsForTesting(second.get(), {providers[0]->GetID(), 50000});
    QVProviderIDArray ids;
    mgr.GrabActiveProviderIDsInDocument(&ids, second.get());
    // Two IDs were marked but one comes back: an ID without a registered provider is left out.
    ASSERT_EQ(ids.Count(), 1u);
    EXPECT_EQ(ids[0], providers[0]->GetID());

    AKDictionary written;
    // The score's path lies in the folder of the sounds, so the relative path written for c.wav is
    // its bare file name.
    ASSERT_EQ(mgr.WriteLinkedToDictionary(&written, EnginePath(folder.File("doc.score")), first.get()), 0);
    AKValueArray const& list = AKValueGetasAKValueArray(written.GetValue("Providers"));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(AKValueGetasAKFilePath(AKValueGetasAKDictionary(list[0]).GetValue("PathRel")), AKFilePath("c.wav"));

    // Without real-time blocks an unused sound is deleted as it is removed:
    // its ID is taken first.
    QVProviderID const unused = providers[1]->GetID();
    unsigned int removed = 0;
    EXPECT_TRUE(mgr.RemoveUnusedProviders(&removed));
    EXPECT_EQ(removed, 1u);
    EXPECT_EQ(mgr.GetProviderByID(unused), nullptr);
    EXPECT_NE(mgr.GetProviderByID(providers[0]->GetID()), nullptr);

    // With the marks forgotten and both documents gone, nothing names a.wav or c.wav any longer.
    QVDocumentProviderMarks::Forget(first.get());
    QVDocumentProviderMarks::Forget(second.get());
    second.reset();
    first.reset();
    EXPECT_TRUE(mgr.RemoveUnusedProviders(&removed));
    // The variable still held 1 from the call before. A result of 2 and not 3 shows that the count
    // is set by each call, not added up.
    EXPECT_EQ(removed, 2u);
}

}  // namespace
