// Plug-ins carried by playables in open documents: attaching, the bypass
// through the playable, the release by the playable, and the plug-in
// manager's search for the document and playable that carry an instance.

#include "tree/objects/AKClassMgr.h"
#include "tree/objects/AKObjectFolderRoot.h"
#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/services/QVEngineServices.h"
#include "engine/objects/QVObjectPlayable.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Attaching goes by these ids, so they must match the descriptions that TestHost lists. They
// differ from each other so that a test can tell which of the two plug-ins a playable carries.
constexpr QVPluginDescUID kReverb = 0x7673743300000052ull;
constexpr QVPluginDescUID kDelay = 0x7673743300000044ull;

// A playable that is nothing more.
class TestPlayable : public QVObjectPlayable
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(TestPlayable, "tstPlay")

    TestPlayable() : QVObjectPlayable(0) {}
};

// An effect that processes nothing.
class SilentInstance : public QVPluginInstance
{
public:
    explicit SilentInstance(QVPluginDesc const& desc) : QVPluginInstance(desc) {}

    bool SetStateInformation(AKMemoryBlock const&) override { return true; }
    bool GetStateRunningIfStale(AKMemoryBlock*) override { return true; }
    // Keeps the format it was handed, so that a test can read back the channel count, frame count
    // and sample rate an instance was created for.
    void PrepareAudioResources(QVAudioInfo const& info) override { mPrepared = info; }
    void ReleaseAudioResources() override {}
    bool ShowPluginWindow(bool) override { return true; }
    void ApplyRTFilterSelf(QXSampleBuffer<double>*, bool, bool) const override {}

    QVAudioInfo mPrepared;
};

class TestHost : public QVPluginMgrLibext
{
public:
    // Appends to the caller's array and leaves whatever it already holds in place.
    void GrabCurrentPluginList(QVPluginDescArray* descs) const override
    {
        descs->Push(QVPluginDesc(kReverb, kQVPluginFormatVST3, "Reverb", "/reverb", 2, 2));
        descs->Push(QVPluginDesc(kDelay, kQVPluginFormatVST3, "Delay", "/delay", 2, 2));
    }
    // Returns a bare pointer and keeps no record of it, so the receiver has to see to the release
    // of the instance.
    QVPluginInstance* CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const& info) override
    {
        SilentInstance* const instance = new SilentInstance(desc);
        // Preparing here, before the return, means mPrepared is already filled when AttachPlugin
        // comes back to the test.
        instance->PrepareAudioResources(info);
        return instance;
    }
};

// Registers the classes once per program, with a document type whose root
// takes test playables.
class PlayableEnvironment : public ::testing::Environment
{
public:
    // Builds the registry from nothing: it is emptied, opened, filled and then completed, in that
    // order. A class is registered after the one whose id it names as parent, so QVObjectPlayable
    // comes before TestPlayable. AKObject, at the top, names its own id. Each step is an ASSERT
    // because documents cannot be built on a half-filled registry.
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
        ASSERT_EQ(
            registry.RegisterClass(AKClassInfoOfAbstract<QVObjectPlayable>(AKObject::_ClassID(), "QVObjectPlayable"),
                                   false, nullptr),
            0);
        ASSERT_EQ(
            registry.RegisterClass(AKClassInfoOfConcrete<TestPlayable>(QVObjectPlayable::_ClassID(), "TestPlayable"),
                                   false, nullptr),
            0);
        ASSERT_EQ(registry.RegisterComplete(nullptr), 0);
        QVDocumentTypeMgr& types = QVDocumentTypeMgr::sShared;
        // The new type asks for the number after the last one in use. With three types present it
        // registers as 4, and the count read back afterwards is also 4, which is why the count can
        // serve as the type number.
        types.RegisterDocumentTypeInfo(QVDocumentTypeInfo(types.CountDocumentTypes() + 1, "PlayTest", "ptst",
                                                          TestPlayable::_ClassID(), AKClassID(), AKClassID(),
                                                          AKClassID()));
        sDocumentType = types.CountDocumentTypes();
    }
    void TearDown() override { AKClassMgr::sShared.Terminate(); }

    // Stays 0 until SetUp has run. GoogleTest runs a global environment's SetUp before the first
    // test, so the fixture can rely on the number.
    static inline unsigned int sDocumentType = 0;
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PlayableEnvironment());

class QVPluginOwnerTest : public ::testing::Test
{
protected:
    // The host goes in before the manager is initialised, so the manager works with the two test
    // plug-ins from its start. A new host is made for each test.
    void SetUp() override
    {
        QVEngineServices::Install();
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(new TestHost());
        QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    }
    void TearDown() override
    {
        // Documents go first: destroying one makes its playables release their instances to the
        // plug-in manager, which therefore has to be running still. The services, installed first,
        // are taken down last.
        mDocuments.clear();
        QVPluginMgr::sShared.Terminate();
        QVEngineServices::Uninstall();
    }

    // A registered, listed document whose root holds `count` playables.
    QVDocument* NewDocument(unsigned int count)
    {
        // The fixture owns the document and callers get a plain pointer that is good until
        // mDocuments is cleared. A second document may make the vector grow, but that moves the
        // owning pointers and not the documents, so earlier results stay valid.
        mDocuments.push_back(std::make_unique<QVDocument>(PlayableEnvironment::sDocumentType, 0));
        QVDocument* const document = mDocuments.back().get();
        AKTree* const tree = document->GetTree();
        // The tree needs its root node before playables can be linked below it.
        EXPECT_EQ(tree->InitDefault(PlayableEnvironment::sDocumentType), 0);
        ATObjectArray<AKObject> objects;
        for (unsigned int i = 0; i < count; ++i)
            objects.Push(AKNew<TestPlayable>("%s", ""));
        // Linking them as last children of the root keeps the order of the array, and PlayableAt
        // counts on that order to turn an index into a node id.
        EXPECT_EQ(tree->DoTreeSelAddNewObjects(nullptr, nullptr, tree->GetRootNode(), kAKLinkModeLastChildren, objects),
                  0);
        // Built by hand: listed as an open document once built.
        QVDocumentMgr::sShared.ListDocument(document);
        return document;
    }

    // Holds for documents built by NewDocument: index 0 is node 2 and index 2 is node 4.
    static TestPlayable* PlayableAt(QVDocument* document, unsigned int index)
    {
        // The root is node 1; its children follow in order.
        return document->GetTree()->GetObjectT<TestPlayable>(static_cast<AKNodeID>(2 + index));
    }

    std::vector<std::unique_ptr<QVDocument>> mDocuments;
};

TEST_F(QVPluginOwnerTest, AttachingCreatesAnInstanceForTheDocumentManagersFormat)
{
    TestPlayable* const playable = PlayableAt(NewDocument(1), 0);
    ASSERT_NE(playable, nullptr);
    unsigned int const stamp = playable->GetPluginStamp();
    EXPECT_TRUE(playable->AttachPlugin(kReverb));
    // The cast is sound because TestHost creates nothing but SilentInstance objects.
    auto* const instance = static_cast<SilentInstance*>(playable->GetPluginInstance());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetUID(), kReverb);
    // No number is given by this test. They come from the document manager's current format, which
    // must reach the instance through AttachPlugin and the host.
    EXPECT_EQ(instance->mPrepared.channelCount, 2u);
    EXPECT_EQ(instance->mPrepared.frameCount, 512u);
    EXPECT_EQ(instance->mPrepared.sampleRate, 48000.0);
    EXPECT_NE(playable->GetPluginStamp(), stamp);
    EXPECT_TRUE(playable->IsModified());
    // Attaching the id already carried changes nothing and reports that with false.
    EXPECT_FALSE(playable->AttachPlugin(kReverb));

    // Another plug-in replaces the instance; the old one waits for deletion.
    EXPECT_TRUE(playable->AttachPlugin(kDelay));
    EXPECT_EQ(playable->GetPluginInstance()->GetUID(), kDelay);
    EXPECT_EQ(QVPluginMgr::sShared.CountQueuedInstances(), 1u);
    // The null id detaches. The queue then holds two: the reverb replaced by the delay, and the
    // delay removed here.
    EXPECT_TRUE(playable->AttachPlugin(kQVNullPluginDescUID));
    EXPECT_EQ(playable->GetPluginInstance(), nullptr);
    EXPECT_EQ(QVPluginMgr::sShared.CountQueuedInstances(), 2u);
}

TEST_F(QVPluginOwnerTest, WithoutAValidDeviceFormatTheUIDIsKeptWithoutAnInstance)
{
    TestPlayable* const playable = PlayableAt(NewDocument(1), 0);
    // The document manager is shared by all tests in the program, so its format is copied here and
    // put back below.
    QVAudioInfo const kept = QVDocumentMgr::sShared.GetCurrentAudioInfo();
    // With the null format there is nothing to prepare an instance for, so attaching can do no
    // more than record the id.
    QVDocumentMgr::sShared.PrepareRealTimeAudioResources(kQVNullAudioInfo);
    EXPECT_TRUE(playable->AttachPlugin(kReverb));
    // Put back before the checks, so that later tests find a valid format whatever these checks
    // give.
    QVDocumentMgr::sShared.PrepareRealTimeAudioResources(kept);
    EXPECT_EQ(playable->GetPluginUID(), kReverb);
    EXPECT_EQ(playable->GetPluginInstance(), nullptr);
    // The bypass needs an instance; the recorded id alone is not enough to accept it.
    EXPECT_FALSE(playable->SetPluginBypass(1));
}

TEST_F(QVPluginOwnerTest, TheBypassGoesThroughThePlayable)
{
    TestPlayable* const playable = PlayableAt(NewDocument(1), 0);
    EXPECT_FALSE(playable->SetPluginBypass(1));  // nothing attached
    ASSERT_TRUE(playable->AttachPlugin(kReverb));
    // Attaching has just set the flag, so it is cleared to let the check below see the effect of
    // the bypass alone.
    playable->SetModified(false);
    unsigned int stamp = playable->GetPluginStamp();

    EXPECT_TRUE(playable->SetPluginBypass(1));
    EXPECT_TRUE(playable->IsPluginBypass());
    EXPECT_TRUE(playable->IsModified());
    EXPECT_NE(playable->GetPluginStamp(), stamp);

    stamp = playable->GetPluginStamp();
    playable->SetModified(false);
    // Asking for the state already in force returns false and must leave both the stamp and the
    // modified flag as they were.
    EXPECT_FALSE(playable->SetPluginBypass(1));
    EXPECT_EQ(playable->GetPluginStamp(), stamp);
    EXPECT_FALSE(playable->IsModified());

    // Given while the bypass is on, 2 ends it, and the call reports a change.
    EXPECT_TRUE(playable->SetPluginBypass(2));
    EXPECT_FALSE(playable->IsPluginBypass());
}

TEST_F(QVPluginOwnerTest, OwnersAreFoundInEveryOpenDocumentAndRemembered)
{
    QVDocument* const first = NewDocument(3);
    QVDocument* const second = NewDocument(2);
    // This playable in the first document carries the same plug-in id as the carrier in the
    // second. A search that went by plug-in id would stop here, so the test can pass only if the
    // instance id decides.
    ASSERT_TRUE(PlayableAt(first, 0)->AttachPlugin(kReverb));
    ASSERT_TRUE(PlayableAt(first, 2)->AttachPlugin(kDelay));
    TestPlayable* const carrier = PlayableAt(second, 1);
    ASSERT_TRUE(carrier->AttachPlugin(kReverb));
    QVPluginInstance* const instance = carrier->GetPluginInstance();

    QVDocument* document = nullptr;
    QVObjectPlayable* playable = nullptr;
    QVPluginInstance* found = nullptr;
    // The outputs start as null and must all be filled by one successful search.
    ASSERT_TRUE(QVPluginMgr::sShared.RetrieveOwnerObject(instance->GetInstanceID(), &document, &playable, &found));
    EXPECT_EQ(document, second);
    EXPECT_EQ(playable, carrier);
    EXPECT_EQ(found, instance);
    // A successful search also writes the document and node ids into the instance, and the next
    // search starts from them.
    EXPECT_EQ(instance->GetOwnerDocumentID(), second->GetDocumentID());
    EXPECT_EQ(instance->GetOwnerNodeID(), carrier->NodeOwnerID());

    // The next search goes straight to the remembered carrier.
    ASSERT_TRUE(QVPluginMgr::sShared.RetrieveOwnerObject(instance->GetInstanceID(), &document, &playable, nullptr));
    EXPECT_EQ(playable, carrier);

    // A remembered carrier that no longer resolves is not searched again.
    instance->SetOwner(second->GetDocumentID(), 99);
    EXPECT_FALSE(QVPluginMgr::sShared.RetrieveOwnerObject(instance->GetInstanceID(), &document, &playable, &found));
    // All three outputs still held results of the earlier searches, so finding null here shows
    // that a failed search clears them.
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(playable, nullptr);
    EXPECT_EQ(found, nullptr);
    instance->SetOwner(first->GetDocumentID(), 1);  // the root folder: not a playable
    EXPECT_FALSE(QVPluginMgr::sShared.RetrieveOwnerObject(instance->GetInstanceID(), &document, &playable, &found));
}

TEST_F(QVPluginOwnerTest, InstancesWithoutACarrierHaveNoOwner)
{
    NewDocument(2);
    // Made straight through the manager, so the instance is live but no playable in the open
    // document refers to it.
    QVPluginInstance* const loose = QVPluginMgr::sShared.CreatePluginInstance(kDelay);
    ASSERT_NE(loose, nullptr);
    QVDocument* document = nullptr;
    QVObjectPlayable* playable = nullptr;
    QVPluginInstance* found = nullptr;
    EXPECT_FALSE(QVPluginMgr::sShared.RetrieveOwnerObject(loose->GetInstanceID(), &document, &playable, &found));
    EXPECT_EQ(found, nullptr);
    // A search that finds nothing leaves the instance without a remembered owner.
    EXPECT_EQ(loose->GetOwnerDocumentID(), kQVNullDocumentID);
    // One instance is live, so an id 100 higher belongs to none, and the search must fail for an
    // unknown id as well.
    EXPECT_FALSE(QVPluginMgr::sShared.RetrieveOwnerObject(loose->GetInstanceID() + 100, &document, &playable, &found));
    // With no playable to release it, the test has to hand the instance back itself.
    QVPluginMgr::sShared.ReleasePluginInstance(loose);
}

TEST_F(QVPluginOwnerTest, ClosingADocumentReleasesItsInstances)
{
    QVDocument* const document = NewDocument(2);
    ASSERT_TRUE(PlayableAt(document, 0)->AttachPlugin(kReverb));
    ASSERT_TRUE(PlayableAt(document, 1)->AttachPlugin(kDelay));
    EXPECT_EQ(QVPluginMgr::sShared.GetLiveInstances().Count(), 2u);
    // Copied now because the document is gone by the time the id is looked up again.
    QVDocumentID const id = document->GetDocumentID();
    EXPECT_EQ(QVDocumentMgr::sShared.GetDocumentByID(id), document);

    // Destroys the document. Nothing here takes it off the manager's list or detaches a plug-in,
    // so both must follow from the destruction.
    mDocuments.clear();
    EXPECT_EQ(QVDocumentMgr::sShared.GetDocumentByID(id), nullptr);
    EXPECT_TRUE(QVPluginMgr::sShared.GetLiveInstances().IsEmpty());
    // Released instances leave the live list and wait in the deletion queue: two live before, none
    // live and two queued after.
    EXPECT_EQ(QVPluginMgr::sShared.CountQueuedInstances(), 2u);
}

}  // namespace
