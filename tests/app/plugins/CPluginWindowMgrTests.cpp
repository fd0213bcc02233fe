// Plug-in windows on a display (run under Xvfb): showing and hiding editors,
// navigation among the instances the current window showed, held windows,
// the header's layout, the bypass button (also when the bypass comes from
// another thread) and the presets menu with its name dialog.

#include "tests/support/EnvironmentSkip.h"
#include "tree/objects/AKClassMgr.h"
#include "foundation/values/AKMemoryBlock.h"
#include "tree/objects/AKObjectFolderRoot.h"
#include "tree/AKTree.h"
#include "app/plugins/CPluginInstance.h"
#include "app/plugins/CPluginWindow.h"
#include "app/plugins/CPluginWindowLinks.h"
#include "app/plugins/CPluginWindowMgr.h"
#include "app/plugins/CPluginWindowView.h"
#include "app/shell/CAppResources.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/services/QVEngineServices.h"
#include "engine/objects/QVObjectPlayable.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"
#include "audio/plugins/QVPluginPresetMgr.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The order matters: entry i is listed under names[i] in GrabCurrentPluginList, is attached to
// Playable(i) in SetUp and gives the instance kept in mIDs[i]. So mIDs[1] is the instance of
// kUIDs[1], whose window is titled "VST-Beta". The values must differ from each other and from the
// two below, since CreatePluginInstance tells plug-ins apart by UID.
constexpr QVPluginDescUID kUIDs[] = {0x7673743200000A01ull, 0x7673743200000A02ull, 0x7673743200000A03ull,
                                     0x7673743200000A04ull};
// A plug-in the host makes as an engine-only instance, without a toolkit plug-in.
constexpr QVPluginDescUID kForeignUID = 0x6F74687200000A05ull;
// A plug-in whose state takes a value only when it next runs.
constexpr QVPluginDescUID kRunUID = 0x7673743200000A06ull;
// The layout test's literal positions follow from this width: the view is 598 + 2 = 600 wide,
// which puts the bypass button at 600 - 69 = 531. Changing the width means changing those literals
// too.
constexpr int kEditorWidth = 598;
constexpr int kEditorHeight = 300;

// The editor EditedPlugin hands out. It has a known size and one flat colour, so a test can
// compute the window's layout from it and recognise its pixels in a snapshot.
class SizedEditor : public juce::AudioProcessorEditor
{
public:
    SizedEditor(juce::AudioProcessor& processor, int width, int height) : juce::AudioProcessorEditor(processor)
    {
        // A JUCE editor has to have its size by the end of its constructor, because the host reads
        // it as soon as createEditor returns.
        setSize(width, height);
    }
    // The layout test looks for this colour at (300, 200) to prove that the editor, and not the
    // header bar, is drawn there.
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
};

// A stereo pass-through whose state is the text it was last given, with an
// editor of its own.
class EditedPlugin : public juce::AudioPluginInstance
{
public:
    EditedPlugin()
        : juce::AudioPluginInstance(BusesProperties()
                                        .withInput("In", juce::AudioChannelSet::stereo(), true)
                                        .withOutput("Out", juce::AudioChannelSet::stereo(), true))
    {}

    void fillInPluginDescription(juce::PluginDescription& desc) const override { desc.name = getName(); }
    juce::String const getName() const override { return "Edited"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    // JUCE processes in place, so leaving the buffer alone passes the input through.
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // Each call makes a new editor that belongs to the caller. The window that shows it must
    // delete it before the plug-in goes, as an editor refers to its processor.
    juce::AudioProcessorEditor* createEditor() override { return new SizedEditor(*this, kEditorWidth, kEditorHeight); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    juce::String const getProgramName(int) override { return {}; }
    void changeProgramName(int, juce::String const&) override {}
    // An empty mState appends nothing and the block stays as it was. The presets test uses this to
    // get a plug-in with no state to store.
    void getStateInformation(juce::MemoryBlock& dest) override { dest.append(mState.data(), mState.size()); }
    void setStateInformation(void const* data, int size) override
    {
        // The data carries no terminator, so the length has to come from size.
        mState.assign(static_cast<char const*>(data), static_cast<size_t>(size));
    }

    // Public because the tests write it to set up a state and read it to see what a preset
    // recalled.
    std::string mState;
};

// A plug-in whose state takes a value set only when it next runs, as the
// toolkit's LV2 host does; its format is named so.
class RunValuesPlugin : public EditedPlugin
{
public:
    // The processor takes ownership of the parameter. mGain is only a second pointer to it, set in
    // the same expression, and stays valid for as long as the plug-in lives.
    RunValuesPlugin() { addHostedParameter(std::unique_ptr<HostedParameter>(mGain = new Gain())); }
    // WindowTestHost lists this plug-in with the VST format, so the LV2 name can be learned only
    // from the plug-in itself.
    void fillInPluginDescription(juce::PluginDescription& desc) const override
    {
        desc.name = getName();
        desc.pluginFormatName = "LV2";
    }
    // The one place where the parameter's value reaches mRan. After the gain is set to 0.8 the
    // state still reads 0.5 until a block has been processed.
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override { mRan = mGain->getValue(); }
    void getStateInformation(juce::MemoryBlock& dest) override
    {
        // Writes mRan and not the parameter's current value, which is what makes the state stale
        // between a change and the next run. The byte count leaves out the terminator, so a reader
        // must use the block's size.
        juce::String const text(mRan);
        dest.replaceAll(text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

private:
    // The value is atomic because a host may set a parameter on one thread while processBlock
    // reads it on another.
    struct Gain : Parameter {
        float getValue() const override { return value.load(); }
        void setValue(float newValue) override { value.store(newValue); }
        float getDefaultValue() const override { return 0.5f; }
        juce::String getName(int) const override { return "Gain"; }
        juce::String getLabel() const override { return {}; }
        juce::String getParameterID() const override { return "gain"; }
        std::atomic<float> value{0.5f};
    };
    Gain* mGain = nullptr;
    // Starts at the parameter's own initial value, so state and parameter agree until the first
    // change.
    float mRan = 0.5f;
};

// An instance that is no CPluginInstance and has no toolkit plug-in behind it. It refuses or
// ignores each request, and serves to show that the window manager turns such an instance away.
class ForeignInstance : public QVPluginInstance
{
public:
    explicit ForeignInstance(QVPluginDesc const& desc) : QVPluginInstance(desc) {}
    bool SetStateInformation(AKMemoryBlock const&) override { return false; }
    bool GetStateRunningIfStale(AKMemoryBlock*) override { return false; }
    void PrepareAudioResources(QVAudioInfo const&) override {}
    void ReleaseAudioResources() override {}
    bool ShowPluginWindow(bool) override { return false; }
    void ApplyRTFilterSelf(QXSampleBuffer<double>*, bool, bool) const override {}
};

// The plug-in host of these tests. It lists six descriptors and builds the matching instance from
// the UID, so no plug-in has to be installed on the machine.
class WindowTestHost : public QVPluginMgrLibext
{
public:
    void GrabCurrentPluginList(QVPluginDescArray* descs) const override
    {
        // Read in step with kUIDs, so both arrays need the same length and order. The window
        // titles come from these names: "Alpha" with the VST format gives "VST-Alpha".
        char const* const names[] = {"Alpha", "Beta", "Gamma", "Delta"};
        for (int i = 0; i < 4; ++i)
            descs->Push(QVPluginDesc(kUIDs[i], kQVPluginFormatVST, names[i], names[i], 2, 2));
        descs->Push(QVPluginDesc(kForeignUID, kQVPluginFormatOther, "Foreign", "urn:foreign", 2, 2));
        descs->Push(QVPluginDesc(kRunUID, kQVPluginFormatVST, "Run", "Run", 2, 2));
    }
    QVPluginInstance* CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const& info) override
    {
        // This is the only UID that does not give a CPluginInstance. Code that casts an instance
        // to CPluginInstance must stay away from it.
        if (desc.GetUID() == kForeignUID)
            return new ForeignInstance(desc);
        // Either branch yields an EditedPlugin, a RunValuesPlugin being one too. The fixture's
        // Plugin() relies on that when it casts the toolkit plug-in back.
        CPluginInstance* const instance = new CPluginInstance(
            desc, desc.GetUID() == kRunUID ? static_cast<EditedPlugin*>(new RunValuesPlugin()) : new EditedPlugin());
        // Prepared here, before the instance is returned, so the caller gets one that already
        // knows the audio setup.
        instance->PrepareAudioResources(info);
        return instance;
    }
};

// The smallest concrete playable object, used as the carrier of a plug-in. Its class has to be
// registered, as WindowEnvironment does, before a document tree can hold one.
class TestPlayable : public QVObjectPlayable
{
public:
    AKCLASS_DECLARE_CONCRETE_HOOKS(TestPlayable, "tstPlay")

    TestPlayable() : QVObjectPlayable(0) {}
};

// A small distinct image per control, so that the bypass image can be told.
void WriteImage(juce::File const& folder, char const* name, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    // The temporary Graphics is destroyed at the end of this statement, so the drawing is complete
    // before the image is encoded below.
    juce::Graphics(image).fillAll(colour);
    juce::File const file = folder.getChildFile(name);
    std::unique_ptr<juce::FileOutputStream> stream(file.createOutputStream());
    // A failed ASSERT leaves only this helper. The failure is recorded, and the caller goes on
    // with its next image.
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, *stream));
}

// The toolkit installs a forgiving X error handler only in a toolkit
// application; in a test program Xlib's default one ends the process at the
// first error, such as window-manager properties a bare X server lacks.
void IgnoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    // Loaded by name at run time, so the program needs neither the X11 headers nor a link to the
    // library. Where it is missing, Xlib's behaviour is left as it is. The handle stays open
    // because the handler has to remain installed.
    void* const x11 = dlopen("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr)
        return;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // XSetErrorHandler takes. Returning is enough to keep the process alive, as Xlib ignores the
    // value.
    if (auto setHandler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
        setHandler([](void*, void*) { return 0; });
}

// One toolkit, one resources folder and one class registry for the program.
class WindowEnvironment : public ::testing::Environment
{
public:
    // Runs once, before the first test. The resources folder and its variable come first, then the
    // class registry, then the document type that names a registered class, and the toolkit last,
    // so that what a window may need is in place by then.
    void SetUp() override
    {
        // createTempFile only picks an unused name; the folder itself is made by the next line.
        sResources = juce::File::createTempFile("plugwind-resources");
        ASSERT_TRUE(sResources.createDirectory());
        juce::Colour const colours[] = {juce::Colours::red,   juce::Colours::green, juce::Colours::blue,
                                        juce::Colours::cyan,  juce::Colours::white, juce::Colours::orange,
                                        juce::Colours::purple};
        // Paired with colours by index: PlugWindBypass0.png is white and PlugWindBypass1.png
        // orange. The loop below counts seven, so a new image needs an entry in both arrays and a
        // higher limit.
        char const* const names[] = {"PlugWindPrev.png",   "PlugWindNext.png",    "PlugWindHold.png",
                                     "PlugWindReveal.png", "PlugWindBypass0.png", "PlugWindBypass1.png",
                                     "PlugWindPresets.png"};
        for (int i = 0; i < 7; ++i)
            WriteImage(sResources, names[i], colours[i]);
        setenv("ORVEL_RESOURCES_DIR", sResources.getFullPathName().toRawUTF8(), 1);

        AKClassMgr& registry = AKClassMgr::sShared;
        registry.Terminate();
        // Registration is bracketed by RegisterBegin and RegisterComplete. Each class names its
        // parent's ID, and parents go in before their children: AKObject first, then
        // QVObjectPlayable, then TestPlayable.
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
        // The new type takes the next free number. With three types already listed it asks for 4,
        // and the count read back below is then 4 as well.
        types.RegisterDocumentTypeInfo(QVDocumentTypeInfo(types.CountDocumentTypes() + 1, "WindTest", "wtst",
                                                          TestPlayable::_ClassID(), AKClassID(), AKClassID(),
                                                          AKClassID()));
        sDocumentType = types.CountDocumentTypes();
        // Without a display the toolkit is not started and sToolkit stays null. The fixture takes
        // that as the sign to skip its tests, so the program still runs to its end.
        if (std::getenv("DISPLAY") != nullptr) {
            // Installed before the toolkit starts, so that errors raised while it sets itself up
            // are ignored too.
            IgnoreXErrors();
            sToolkit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }
    }
    // Takes things down in the order of their dependence: windows and images while the toolkit
    // still runs, then the toolkit, the class registry and, last, the folder the images came from.
    void TearDown() override
    {
        CPluginWindowMgr::sShared.Terminate();
        CAppResources::ReleaseResourceBitmaps();
        sToolkit.reset();
        AKClassMgr::sShared.Terminate();
        sResources.deleteRecursively();
    }

    static inline unsigned int sDocumentType = 0;
    static inline juce::File sResources;
    // Null until SetUp has found a display, and null again after TearDown.
    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> sToolkit;
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment());

// Gives each test a new document with five carriers. The first four hold toolkit plug-ins, Alpha
// to Delta, and the fifth holds the foreign instance. Windows, handlers and the plug-in manager's
// contents are dropped after each test, so no window passes from one test to the next.
class CPluginWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp, but googletest still calls TearDown, which is why TearDown makes
        // the same check.
        if (WindowEnvironment::sToolkit == nullptr)
            ORVEL_SKIP_FOR_ENVIRONMENT() << "plug-in windows need an X display: run under xvfb-run";
        QVEngineServices::Install();
        // The host goes in before the manager is initialised, so that the UIDs attached below are
        // ones the manager can find and have made.
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(new WindowTestHost());
        QVPluginMgr::sShared.InitializeWithCurrentPrefs();
        mDocument = std::make_unique<QVDocument>(WindowEnvironment::sDocumentType, 0);
        AKTree* const tree = mDocument->GetTree();
        ASSERT_EQ(tree->InitDefault(WindowEnvironment::sDocumentType), 0);
        ATObjectArray<AKObject> objects;
        for (int i = 0; i < 5; ++i)
            objects.Push(AKNew<TestPlayable>("%s", ""));
        // Added in order to a fresh tree, the five objects get the node IDs 2 to 6. Playable()
        // computes its node from that.
        ASSERT_EQ(tree->DoTreeSelAddNewObjects(nullptr, nullptr, tree->GetRootNode(), kAKLinkModeLastChildren, objects),
                  0);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(Playable(i)->AttachPlugin(kUIDs[i]));
            // Kept as plain IDs, so a test can still ask about an instance after it has been
            // released, when a pointer would no longer be valid.
            mIDs[i] = Playable(i)->GetPluginInstance()->GetInstanceID();
        }
        ASSERT_TRUE(Playable(4)->AttachPlugin(kForeignUID));
        // Built by hand: listed as an open document once built.
        QVDocumentMgr::sShared.ListDocument(mDocument.get());
    }
    // The windows go first, while the instances their editors belong to are still alive. The
    // document with the carriers follows, and the plug-in manager comes after it.
    void TearDown() override
    {
        if (WindowEnvironment::sToolkit == nullptr)
            return;
        CPluginWindowMgr::sShared.Terminate();
        // The handlers the tests install capture local variables by reference, so they must not
        // outlast the test that set them.
        JCSetRevealPanelInRendererHandler({});
        JCSetShowPluginPresetsHandler({});
        mDocument.reset();
        QVPluginMgr::sShared.Terminate();
        QVEngineServices::Uninstall();
    }

    // Index 0 is node 2 and index 4 is node 6. Index 5 gives node 7, which exists only in the test
    // that adds a sixth object.
    TestPlayable* Playable(int index) const
    {
        return mDocument->GetTree()->GetObjectT<TestPlayable>(static_cast<AKNodeID>(2 + index));
    }
    // Valid for indices 0 to 3. The carrier at index 4 holds a ForeignInstance, for which this
    // static_cast would be wrong.
    CPluginInstance* Instance(int index) const
    {
        return static_cast<CPluginInstance*>(Playable(index)->GetPluginInstance());
    }
    static EditedPlugin* Plugin(CPluginInstance* instance)
    {
        return static_cast<EditedPlugin*>(instance->GetToolkitPlugin());
    }
    static bool Show(QVInstanceID id) { return CPluginWindowMgr::sShared.ShowPluginWindow(id, true); }
    // Null before the first window opens and after the current one was held. After a close it is
    // still the same window, hidden and without an instance.
    static CPluginWindow* Current() { return CPluginWindowMgr::sShared.GetCurrentPluginWindow(); }
    // Copies the list, so the result can be compared with a vector in one check and does not
    // change when the view navigates on.
    static std::vector<QVInstanceID> NavList(CPluginWindowView* view)
    {
        return {view->GetNavigationList().begin(), view->GetNavigationList().end()};
    }

    std::unique_ptr<QVDocument> mDocument;
    QVInstanceID mIDs[4] = {};
};

TEST_F(CPluginWindowTest, TheCurrentWindowFollowsTheInstancesAndNavigatesAmongThem)
{
    QVInstanceID const a = mIDs[0], b = mIDs[1];
    ASSERT_TRUE(Show(a));
    CPluginWindow* const window = Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getName(), "VST-Alpha");
    ASSERT_TRUE(Show(b));
    // Showing an instance that is already listed moves the position back to it and adds no second
    // entry, so the list stays {a, b}.
    ASSERT_TRUE(Show(a));
    EXPECT_EQ(Current(), window);  // one window, reused

    CPluginWindowView* const view = window->GetView();
    EXPECT_EQ(NavList(view), (std::vector<QVInstanceID>{a, b}));
    EXPECT_EQ(view->GetNavigationIndex(), 0u);
    // The label counts from 1: index 0 of two entries reads "1/2".
    EXPECT_EQ(view->GetPositionLabel().getText(), "1/2");
    EXPECT_FALSE(view->GetPrevButton().isEnabled());
    EXPECT_TRUE(view->GetNextButton().isEnabled());

    // Stepping keeps the list's order.
    EXPECT_TRUE(view->DoNavigationPrevNext(1));
    EXPECT_EQ(window->GetInstanceID(), b);
    EXPECT_EQ(window->getName(), "VST-Beta");
    EXPECT_EQ(NavList(view), (std::vector<QVInstanceID>{a, b}));
    EXPECT_EQ(view->GetPositionLabel().getText(), "2/2");
    // Stepping does not wrap around. The call reports false and b stays on show, so the step back
    // below lands on a.
    EXPECT_FALSE(view->DoNavigationPrevNext(1));  // at the end
    EXPECT_TRUE(view->DoNavigationPrevNext(-1));
    EXPECT_EQ(window->GetInstanceID(), a);
}

TEST_F(CPluginWindowTest, AHeldWindowKeepsItsInstanceAndANewCurrentWindowOpens)
{
    QVInstanceID const a = mIDs[0], b = mIDs[1], c = mIDs[2];
    // Two instances are shown first, so the window to be held has a navigation list to lose.
    ASSERT_TRUE(Show(a));
    ASSERT_TRUE(Show(b));
    CPluginWindow* const held = Current();
    ASSERT_TRUE(CPluginWindowMgr::sShared.HoldCurrentPluginWindow());
    EXPECT_EQ(Current(), nullptr);
    // Holding leaves no current window, so a second hold has nothing to work on.
    EXPECT_FALSE(CPluginWindowMgr::sShared.HoldCurrentPluginWindow());
    CPluginWindowView* const heldView = held->GetView();
    EXPECT_TRUE(heldView->IsHoldMode());
    EXPECT_TRUE(heldView->GetNavigationList().IsEmpty());
    EXPECT_FALSE(heldView->GetPrevButton().isVisible());
    EXPECT_FALSE(heldView->GetNextButton().isVisible());
    EXPECT_FALSE(heldView->GetHoldButton().isVisible());
    EXPECT_FALSE(heldView->GetPositionLabel().isVisible());
    EXPECT_TRUE(heldView->GetPositionLabel().getText().isEmpty());

    ASSERT_TRUE(Show(c));
    CPluginWindow* const current = Current();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, held);
    // The new window starts its own list: a, which the held window had listed before, is not
    // carried over.
    EXPECT_EQ(NavList(current->GetView()), (std::vector<QVInstanceID>{c}));
    EXPECT_EQ(held->GetInstanceID(), b);

    // An instance shown in a held window is brought to the front there.
    ASSERT_TRUE(Show(b));
    EXPECT_EQ(Current(), current);
    EXPECT_EQ(current->GetInstanceID(), c);
    // With true as second argument the search finds held windows too.
    EXPECT_EQ(CPluginWindowMgr::sShared.GetPluginWindow(b, true), held);
    EXPECT_EQ(CPluginWindowMgr::sShared.GetHeldPluginWindows().Count(), 1u);

    // The current window's list leaves out what a held window shows.
    ASSERT_TRUE(Show(a));
    // a is appended after c. The b shown in between went to its held window and left no entry
    // here.
    EXPECT_EQ(NavList(current->GetView()), (std::vector<QVInstanceID>{c, a}));

    // Closing the held window deletes it.
    ASSERT_TRUE(CPluginWindowMgr::sShared.ShowPluginWindow(b, false));
    // From here on held points to a deleted window. The remaining checks therefore ask the manager
    // by instance ID and do not touch the pointer.
    EXPECT_TRUE(CPluginWindowMgr::sShared.GetHeldPluginWindows().IsEmpty());
    EXPECT_EQ(CPluginWindowMgr::sShared.GetPluginWindow(b, true), nullptr);
    EXPECT_FALSE(CPluginWindowMgr::sShared.ShowPluginWindow(b, false));
}

TEST_F(CPluginWindowTest, ReleasedInstancesLeaveTheNavigationListAtItsNextUse)
{
    QVInstanceID const a = mIDs[0], b = mIDs[1], c = mIDs[2];
    ASSERT_TRUE(Show(a));
    ASSERT_TRUE(Show(b));
    ASSERT_TRUE(Show(c));
    CPluginWindowView* const view = Current()->GetView();
    EXPECT_EQ(view->GetPositionLabel().getText(), "3/3");

    ASSERT_TRUE(Playable(0)->AttachPlugin(kQVNullPluginDescUID));  // releases a
    // The step first drops the released a: {a, b, c} becomes {b, c} and c moves from index 2 to 1.
    // One step back is then index 0, which is b, and the label reads "1/2".
    EXPECT_TRUE(view->DoNavigationPrevNext(-1));
    EXPECT_EQ(NavList(view), (std::vector<QVInstanceID>{b, c}));
    EXPECT_EQ(Current()->GetInstanceID(), b);
    EXPECT_EQ(view->GetPositionLabel().getText(), "1/2");

    // Releasing the instance on show hides its window first.
    ASSERT_TRUE(Playable(1)->AttachPlugin(kQVNullPluginDescUID));
    // The window itself survives as the current one, hidden, with neither instance nor editor.
    EXPECT_FALSE(Current()->isVisible());
    EXPECT_EQ(Current()->GetInstanceID(), kQVNullInstanceID);
    EXPECT_EQ(view->GetCurrentEditor(), nullptr);
}

TEST_F(CPluginWindowTest, ClosingTheCurrentWindowHidesAndEmptiesItForReuse)
{
    ASSERT_TRUE(Show(mIDs[0]));
    CPluginWindow* const window = Current();
    window->closeButtonPressed();
    // The same object stays current, which is what allows the next Show to reuse it. Only a held
    // window is deleted by closing.
    EXPECT_EQ(Current(), window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->GetInstanceID(), kQVNullInstanceID);
    EXPECT_TRUE(window->getName().isEmpty());
    EXPECT_FALSE(window->GetView()->IsBypassButtonOn());

    ASSERT_TRUE(Show(mIDs[1]));
    EXPECT_EQ(Current(), window);
    EXPECT_TRUE(window->isVisible());

    // The closed instance gets a new editor when shown again.
    window->closeButtonPressed();
    ASSERT_TRUE(Show(mIDs[0]));
    EXPECT_EQ(window->GetInstanceID(), mIDs[0]);
    ASSERT_NE(window->GetView()->GetCurrentEditor(), nullptr);
    // JUCE keeps track of a processor's active editor. That it equals the view's editor shows that
    // the view holds the new one and no editor from before the close.
    EXPECT_EQ(Instance(0)->GetToolkitPlugin()->getActiveEditor(), window->GetView()->GetCurrentEditor());

    // Command-W closes too; other keys are left to others.
    EXPECT_FALSE(window->keyPressed(juce::KeyPress('q', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->keyPressed(juce::KeyPress('w', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE(window->isVisible());
    // An emptied window's close button still hides it.
    window->setVisible(true);
    window->closeButtonPressed();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(CPluginWindowTest, OnlyLiveToolkitInstancesWithEditorsAreShown)
{
    EXPECT_FALSE(Show(kQVNullInstanceID));
    // An ID well beyond those given to this test's instances, so that no live instance has it.
    EXPECT_FALSE(Show(mIDs[3] + 1000));
    EXPECT_FALSE(Show(Playable(4)->GetPluginInstance()->GetInstanceID()));     // not a toolkit instance
    EXPECT_FALSE(CPluginWindowMgr::sShared.ShowPluginWindow(mIDs[0], false));  // no window shows it
    // None of the refused requests may leave an empty window behind.
    EXPECT_EQ(Current(), nullptr);
    // The instance's own entry point goes through the manager.
    EXPECT_TRUE(Instance(2)->ShowPluginWindow(true));
    EXPECT_EQ(Current()->GetInstanceID(), mIDs[2]);
    EXPECT_TRUE(Instance(2)->ShowPluginWindow(false));
    EXPECT_FALSE(Current()->isVisible());
}

TEST_F(CPluginWindowTest, TheHeaderIsLaidOutForTheEditorsWidth)
{
    ASSERT_TRUE(Show(mIDs[0]));
    CPluginWindowView* const view = Current()->GetView();
    // The editor sits one pixel in from the left and right edges, so the view is 598 + 2 = 600
    // wide. In height, 30 pixels of header and one below it give 300 + 31 = 331.
    EXPECT_EQ(view->getWidth(), kEditorWidth + 2);
    EXPECT_EQ(view->getHeight(), kEditorHeight + 31);
    EXPECT_EQ(view->GetRevealButton().getBounds(), juce::Rectangle<int>(11, 5, 20, 20));
    EXPECT_EQ(view->GetHoldButton().getBounds(), juce::Rectangle<int>(43, 5, 20, 20));
    EXPECT_EQ(view->GetPrevButton().getBounds(), juce::Rectangle<int>(75, 5, 20, 20));
    EXPECT_EQ(view->GetNextButton().getBounds(), juce::Rectangle<int>(99, 5, 20, 20));
    EXPECT_EQ(view->GetPositionLabel().getBounds(), juce::Rectangle<int>(129, 5, 60, 20));
    // The two buttons on the right are placed from the right edge: 600 - 135 = 465 here and 600 -
    // 69 = 531 for the bypass button. The controls before them are placed from the left edge.
    EXPECT_EQ(view->GetPresetsButton().getBounds(), juce::Rectangle<int>(465, 6, 60, 18));
    EXPECT_EQ(view->GetBypassButton().getBounds(), juce::Rectangle<int>(531, 6, 60, 18));
    EXPECT_EQ(view->GetCurrentEditor()->getBounds(), juce::Rectangle<int>(1, 30, kEditorWidth, kEditorHeight));
    // The header bar is painted behind the controls, the editor below it.
    juce::Image const snapshot = view->createComponentSnapshot(view->getLocalBounds());
    // The point (5, 15) lies left of the first button, which starts at x = 11, and above the
    // editor, which starts at y = 30. Only the bar can be seen there.
    EXPECT_EQ(snapshot.getPixelAt(5, 15), CPluginWindowView::kBarColor);
    EXPECT_EQ(snapshot.getPixelAt(300, 200), juce::Colours::darkgrey);

    // An editor that resizes itself takes the window with it.
    view->GetCurrentEditor()->setSize(700, 400);
    EXPECT_EQ(view->getWidth(), 702);
    EXPECT_EQ(view->getHeight(), 431);
    // Shows that the right-hand buttons follow the new width: 702 - 69 = 633, where it was 531
    // before.
    EXPECT_EQ(view->GetBypassButton().getX(), 702 - 69);
    EXPECT_EQ(view->GetCurrentEditor()->getBounds(), juce::Rectangle<int>(1, 30, 700, 400));
}

TEST_F(CPluginWindowTest, TheBypassButtonShowsTheInstancesRequest)
{
    ASSERT_TRUE(Show(mIDs[0]));
    CPluginWindowView* const view = Current()->GetView();
    EXPECT_FALSE(view->IsBypassButtonOn());
    // Comparing JUCE images compares the pixel data they share and not the pixels, so this tells
    // which loaded image the button was given.
    EXPECT_EQ(view->GetBypassButton().getNormalImage(), kJCImage_PlugWindBypass0);
    // Two images that failed to load would compare equal and the image checks below would prove
    // nothing, so the second image must be valid.
    ASSERT_TRUE(kJCImage_PlugWindBypass1.isValid());

    // The window's button toggles the carrying object's bypass.
    view->buttonClicked(&view->GetBypassButton());
    EXPECT_TRUE(Instance(0)->IsBypassed());
    EXPECT_TRUE(Playable(0)->IsPluginBypass());
    EXPECT_TRUE(view->IsBypassButtonOn());
    EXPECT_EQ(view->GetBypassButton().getNormalImage(), kJCImage_PlugWindBypass1);
    view->buttonClicked(&view->GetBypassButton());
    EXPECT_FALSE(view->IsBypassButtonOn());
    EXPECT_EQ(view->GetBypassButton().getNormalImage(), kJCImage_PlugWindBypass0);

    // A bypassed instance shown again comes with its button on.
    ASSERT_TRUE(Playable(1)->SetPluginBypass(1));
    ASSERT_TRUE(Show(mIDs[1]));
    EXPECT_TRUE(view->IsBypassButtonOn());
    EXPECT_FALSE(CPluginWindowMgr::sShared.NotifyPluginBypassHasChanged(mIDs[2]));  // shown nowhere
}

TEST_F(CPluginWindowTest, ABypassFromAnotherThreadReachesTheButtonOnTheMessageThread)
{
    ASSERT_TRUE(Show(mIDs[0]));
    CPluginWindowView* const view = Current()->GetView();
    CPluginInstance* const instance = Instance(0);
    bool changed = false;
    // changed is written on the other thread and read only after join, so it needs no lock.
    std::thread remote([&] { changed = instance->SetBypassed(1); });
    remote.join();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(instance->IsBypassed());
    // Nothing touched the window on that thread: the button waits for the message loop.
    EXPECT_FALSE(view->IsBypassButtonOn());
    // Waits in turns of 10 ms, for about a second at most, and stops as soon as the button has
    // changed.
    for (int i = 0; i < 100 && !view->IsBypassButtonOn(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_TRUE(view->IsBypassButtonOn());
    EXPECT_EQ(view->GetBypassButton().getNormalImage(), kJCImage_PlugWindBypass1);

    // A notification that arrives after its window was emptied does nothing.
    std::thread late([&] { instance->SetBypassed(0); });
    // Joining first makes sure the change was made while the window still showed the instance. The
    // close then comes before the message loop has had a chance to deliver the news.
    late.join();
    Current()->closeButtonPressed();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(view->IsBypassButtonOn());
}

TEST_F(CPluginWindowTest, PresetsAreSavedAndRecalledThroughThePresetsManager)
{
    ASSERT_TRUE(Show(mIDs[3]));
    CPluginWindowView* const view = Current()->GetView();
    CPluginInstance* const instance = Instance(3);
    EditedPlugin* const plugin = Plugin(instance);
    QVPluginPresetMgr& presets = QVPluginPresetMgr::sShared;

    plugin->mState = "warm";
    EXPECT_TRUE(view->DoMenuPresetCmdSaveAs("Warm"));
    plugin->mState = "warmer";
    EXPECT_TRUE(view->DoMenuPresetCmdSaveAs("Warm"));  // replaced without asking
    EXPECT_FALSE(view->DoMenuPresetCmdSaveAs("   "));  // a name of spaces stores nothing
    plugin->mState = "cold";
    EXPECT_TRUE(view->DoMenuPresetCmdSaveAs("Cold"));
    // With an empty text the plug-in reports no state at all, so there is nothing to save under
    // the name.
    plugin->mState.clear();
    EXPECT_FALSE(view->DoMenuPresetCmdSaveAs("Empty"));  // no state to store
    EXPECT_FALSE(presets.ExistsPreset(instance->GetUID(), "Empty"));

    juce::PopupMenu menu;
    view->LowBuildMenuPreset(&menu);
    // The whole menu is gathered as pairs of ID and text, so one comparison covers order,
    // numbering and separators. A separator has the ID 0 and is written as "-".
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back({it.getItem().itemID, it.getItem().isSeparator ? "-" : it.getItem().text});
    // Presets are numbered from 3, after the two commands, and sorted by name: "Cold" gets 3 and
    // "Warm" gets 4, although "Warm" was saved first.
    std::vector<std::pair<int, juce::String>> const expected = {
        {1, "Save As..."}, {2, "Edit Presets..."}, {0, "-"}, {3, "Cold"}, {4, "Warm"}};
    EXPECT_EQ(items, expected);

    // Item 4 is the second preset, 4 - 3 = 1 counted from zero, so "Warm" is recalled with the
    // text of its second save.
    CPluginWindowView::LowMenuPresetCallback(4, view);
    EXPECT_EQ(plugin->mState, "warmer");
    // The names gathered for the menu are dropped once a choice was handled. A menu has to be
    // built again before the next preset can be chosen, as is done below.
    EXPECT_TRUE(view->GetPresetNames().IsEmpty());
    CPluginWindowView::LowMenuPresetCallback(3, nullptr);  // the view is gone: dropped
    EXPECT_EQ(plugin->mState, "warmer");
    view->LowBuildMenuPreset(&menu);
    CPluginWindowView::LowMenuPresetCallback(9, view);  // out of range
    CPluginWindowView::LowMenuPresetCallback(0, view);  // dismissed
    EXPECT_EQ(plugin->mState, "warmer");

    int dialogs = 0;
    JCSetShowPluginPresetsHandler([&] { ++dialogs; });
    CPluginWindowView::LowMenuPresetCallback(2, view);
    EXPECT_EQ(dialogs, 1);

    // The presets manager is shared and the fixture does not reset it, so a test removes what it
    // stored.
    EXPECT_TRUE(presets.RemovePreset(instance->GetUID(), "Warm"));
    EXPECT_TRUE(presets.RemovePreset(instance->GetUID(), "Cold"));
}

// Answers the modal name dialog once it runs: types the text and presses
// the given button.
void AnswerPresetDialog(juce::String text, int button, juce::String* title)
{
    // Posted and not run at once: the caller opens the dialog next and blocks there, and the
    // dialog's own message loop then runs this. The string title points to must live until then.
    juce::MessageManager::callAsync([text, button, title] {
        // Null when nothing is modal or the modal component is no alert window. title then stays
        // unchanged, which the caller's check shows.
        auto* dialog = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        if (dialog == nullptr)
            return;
        *title = dialog->getName();
        if (juce::TextEditor* field = dialog->getTextEditor("text"))
            field->setText(text);
        // The number becomes the result of the modal loop. The test below uses 1 to accept the
        // name and 0 to cancel.
        dialog->exitModalState(button);
    });
}

TEST_F(CPluginWindowTest, SaveAsAsksANameInAModalDialog)
{
    ASSERT_TRUE(Show(mIDs[2]));
    CPluginWindowView* const view = Current()->GetView();
    CPluginInstance* const instance = Instance(2);
    Plugin(instance)->mState = "bright";

    juce::String title;
    AnswerPresetDialog("Bright", 1, &title);
    // Item 1 is "Save As...". The call returns only once the dialog has been answered, so the
    // answer has to be posted before it.
    CPluginWindowView::LowMenuPresetCallback(1, view);
    EXPECT_EQ(title, "Add or Replace a Preset");
    AKMemoryBlock state;
    ASSERT_TRUE(QVPluginPresetMgr::sShared.GetPreset(instance->GetUID(), "Bright", &state));
    EXPECT_EQ(state, AKMemoryBlock("bright", 6));

    // Starts with a text so that the check below can see a cancelled dialog clear it.
    AKString name = "kept";
    AnswerPresetDialog("Dark", 0, &title);
    EXPECT_FALSE(view->DoDialogForPresetName(&name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(QVPluginPresetMgr::sShared.ExistsPreset(instance->GetUID(), "Dark"));
    EXPECT_TRUE(QVPluginPresetMgr::sShared.RemovePreset(instance->GetUID(), "Bright"));
}

TEST_F(CPluginWindowTest, RevealAsksTheShellForTheCarryingObjectsPanel)
{
    ASSERT_TRUE(Show(mIDs[1]));
    QVDocument* revealedDocument = nullptr;
    AKNodeID revealedNode = kAKNullNodeID;
    JCSetRevealPanelInRendererHandler([&](QVDocument* document, AKNodeID node) {
        revealedDocument = document;
        revealedNode = node;
        return true;
    });
    // Clicked after the handler is in place. The handler writes to the two locals above, which
    // outlive the click.
    CPluginWindowView* const view = Current()->GetView();
    view->buttonClicked(&view->GetRevealButton());
    EXPECT_EQ(revealedDocument, mDocument.get());
    EXPECT_EQ(revealedNode, Playable(1)->NodeOwnerID());
}

// A value changed in the window of a plug-in whose state takes it only at
// its next run: the change marks the carrier; a save made while the change
// is held (the slider not let go) hands the value over and saves it; the
// change's end told after the save marks nothing new; a further change
// marks the carrier again.
TEST_F(CPluginWindowTest, AChangeEndedAfterASaveMarksNothingNew)
{
    ATObjectArray<AKObject> objects;
    objects.Push(AKNew<TestPlayable>("%s", ""));
    AKTree* const tree = mDocument->GetTree();
    ASSERT_EQ(tree->DoTreeSelAddNewObjects(nullptr, nullptr, tree->GetRootNode(), kAKLinkModeLastChildren, objects), 0);
    // The sixth object, node 7. It is added here because the fixture's five carriers do not
    // include the plug-in with the late state.
    TestPlayable* const carrier = Playable(5);
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(carrier->AttachPlugin(kRunUID));
    CPluginInstance* const instance = static_cast<CPluginInstance*>(carrier->GetPluginInstance());
    ASSERT_TRUE(Show(instance->GetInstanceID()));
    // Clears whatever mark attaching and showing may have left, so a mark found below comes from
    // the gain.
    carrier->SetModified(false);
    juce::AudioProcessorParameter* const gain = instance->GetToolkitPlugin()->getParameters()[0];
    // Runs the message loop until what was posted before has been handled.
    auto const settle = [] {
        // Posted messages are handled in order, so once this one has set done, those posted before
        // it have been handled too. The loop waits for it, which keeps the reference to done
        // valid.
        bool done = false;
        juce::MessageManager::callAsync([&done] { done = true; });
        while (!done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    };
    // The state is text without a terminator, so it is read with the block's size.
    auto const savedValue = [](AKMemoryBlock const& state) {
        return juce::String::fromUTF8(reinterpret_cast<char const*>(state.Data()), static_cast<int>(state.Size()))
            .getFloatValue();
    };

    // The gesture is left open on purpose: the save below happens while the slider is still held.
    gain->beginChangeGesture();
    gain->setValueNotifyingHost(0.8f);
    settle();
    EXPECT_TRUE(carrier->IsModified()) << "the change left no mark";
    // The save: the state read, the mark cleared.
    AKMemoryBlock saved;
    // No block has been processed since the change, so the plug-in's own state would still say
    // 0.5. Reading 0.8 takes a run of the plug-in inside this call.
    ASSERT_TRUE(instance->GetStateRunningIfStale(&saved));
    carrier->SetModified(false);
    EXPECT_FLOAT_EQ(savedValue(saved), 0.8f);
    // Ends the gesture without changing the value. The save already holds 0.8, so nothing is left
    // that would need saving.
    gain->endChangeGesture();
    settle();
    EXPECT_FALSE(carrier->IsModified()) << "the change's end, told after the save, marked the carrier again";

    gain->beginChangeGesture();
    gain->setValueNotifyingHost(0.3f);
    gain->endChangeGesture();
    settle();
    EXPECT_TRUE(carrier->IsModified()) << "a change after the save left no mark";
    // Reads into the block that held the first save, so the 0.3 below also shows that the old
    // contents were replaced.
    ASSERT_TRUE(instance->GetStateRunningIfStale(&saved));
    EXPECT_FLOAT_EQ(savedValue(saved), 0.3f);
}

TEST_F(CPluginWindowTest, DeletingInstancesClosesTheirWindowsBeforeTheirPluginsGo)
{
    // Sets up one held window and one current window, since the two end differently when their
    // instance is deleted.
    ASSERT_TRUE(Show(mIDs[0]));
    ASSERT_TRUE(CPluginWindowMgr::sShared.HoldCurrentPluginWindow());
    ASSERT_TRUE(Show(mIDs[1]));
    // The manager deletes every instance at once, no release first: their
    // editors go before their plug-ins.
    QVPluginMgr::sShared.Terminate();
    EXPECT_TRUE(CPluginWindowMgr::sShared.GetHeldPluginWindows().IsEmpty());
    // The current window outlives its instance, emptied, while the held one was deleted with its
    // own.
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetInstanceID(), kQVNullInstanceID);
    EXPECT_EQ(Current()->GetView()->GetCurrentEditor(), nullptr);
}

}  // namespace
