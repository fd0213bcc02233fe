// Document files: both forms read back what they wrote byte for byte, the
// version and type rules, saving only what changed, the save-as overwrite
// rule, a failed save that leaves the previous file alone, corrupt files
// refused without harm, and the numbered names of recordings and bounces.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFileChunk.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "tree/AKTree.h"
#include "tree/history/AKTreeHistory.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedResources.h"
#include "audio/format/QVAudioFormat.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentFileForm.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/preferences/QVPrefs.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/environment/QVStandardFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Stays 0 until EngineEnvironment::SetUp has registered the second type, which happens after
// googletest has expanded the parameter lists. Tests must therefore read it while they run; this
// is why the parameter of DocumentFilesTest is a bool and not a type number.
unsigned int sBinaryType = 0;
constexpr unsigned int kBinarySignature = 0x54424E59;  // 'TBNY'

// Runs once around the whole test program, so the type registered here is shared by the tests and
// is not reset between them. googletest takes ownership of the object passed to
// AddGlobalTestEnvironment and deletes it.
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A failed ASSERT returns from SetUp at once, so nothing is registered with a library that
        // did not start and sBinaryType keeps its 0.
        ASSERT_EQ(QVLibEnv::Initialize(false), 0);
        // A binary type beside "Score", with the same folders under its root.
        QVDocumentTypeMgr& types = QVDocumentTypeMgr::sShared;
        // Type numbers start at 1 and have no gaps, so the next free one is the count plus one.
        // With only "Score" registered the count is 1 and the new type becomes 2.
        QVDocumentTypeInfo info(types.CountDocumentTypes() + 1, AKString("TestBinary"), AKString("qvb"),
                                QVObjectFolderSequence::_ClassID(), QVObjectFolderCursor::_ClassID(),
                                QVObjectFolderTemp::_ClassID(), AKClassID());
        info.SetBinaryForm(kBinarySignature);
        types.RegisterDocumentTypeInfo(info);
        // After the registration the count equals the number just given out, 2 here. This holds
        // only as long as the type is the last one registered.
        sBinaryType = types.CountDocumentTypes();
    }
    void TearDown() override { QVLibEnv::Terminate(); }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());

// A scratch folder that lives as long as the object. Declare it before the documents that use
// files in it, so that they are destroyed before the folder is removed.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the six X in place and returns its own argument, so the pattern has to
        // be a writable array, and the result has to be copied into mRoot before the array goes
        // out of scope. EXPECT is used because googletest's ASSERT macros do not compile in a
        // constructor.
        char pattern[] = "/tmp/orvel-docfiles-XXXXXX";
        char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        mRoot = made != nullptr ? made : "";
    }
    ~TempDir()
    {
        // The overload with an error code reports a failure instead of throwing; an exception
        // leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    std::string At(std::string const& name) const { return mRoot + "/" + name; }

private:
    std::string mRoot;
};

Bytes ReadBytes(std::string const& path)
{
    // A file that is missing or cannot be opened gives an empty vector and no error. Callers that
    // compare two files must first check that one of them is not empty, or two missing files would
    // count as equal.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(std::string const& path, Bytes const& bytes)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be opened right after the call. An existing file is cut to nothing first, and empty
    // bytes still create an empty file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds one object record of the XML form, with its children nested under "Subs". A null name or
// an empty child list leaves the key out altogether instead of storing an empty value.
AKDictionary Node(char const* classID, char const* name, std::vector<AKDictionary> const& subs = {})
{
    AKDictionary dictionary;
    dictionary.SetValue("Class", AKValueSetasAKString(AKString(classID)));
    if (name != nullptr)
        dictionary.SetValue("Name", AKValueSetasAKString(AKString(name)));
    if (!subs.empty()) {
        AKValueArray array;
        for (AKDictionary const& sub : subs)
            array.Push(AKValueSetasAKDictionary(sub));
        dictionary.SetValue("Subs", AKValueSetasAKValueArray(array));
    }
    return dictionary;
}

// The XML file form of a document with two sequences (one holding a single
// player and two tracks), a multi-player and a temporary folder.
AKDictionary DocumentForm(char const* fileType, bool withVersion, unsigned long long version = 2)
{
    // The order of the children matters: Nth picks objects by their position in the tree, so
    // "Left" is track 0 and "Right" is track 1. Moving or adding a node here changes which object
    // ChangeEverything alters.
    AKDictionary objects =
        Node("root", nullptr,
             {Node("foldSeq", nullptr,
                   {Node("sequenc", "Intro", {Node("atomic", "Lead"), Node("track", "Left"), Node("track", "Right")}),
                    Node("sequenc", "Coda")}),
              Node("foldCrs", nullptr, {Node("cursor", "Deck")}), Node("foldTmp", nullptr)});
    AKDictionary file;
    // Leaving out a key is different from storing an empty value: the version test relies on a
    // form with no "FileType" at all, and on one with no "FileVers", which the open treats as
    // version 0.
    if (fileType != nullptr)
        file.SetValue("FileType", AKValueSetasAKString(AKString(fileType)));
    if (withVersion)
        file.SetValue("FileVers", AKValueSetasUInt(version));
    file.SetValue("Objects", AKValueSetasAKDictionary(objects));
    AKDictionary host;
    host.SetValue("Window", AKValueSetasAKString(AKString("10 20 300 400")));
    file.SetValue("GUI", AKValueSetasAKDictionary(host));
    return file;
}

void WriteXmlForm(std::string const& path, AKDictionary const& form)
{
    // A failed ASSERT leaves only this helper and not the test that called it; the caller goes on
    // and meets the failure again when it opens the file.
    ASSERT_EQ(form.SaveToXmlFile(AKFilePath(path.c_str()), true), 0);
}

template <class T>
T* Nth(QVDocument const& document, unsigned int n)
{
    // The countdown comes last in the condition, so n drops only for objects of the wanted kind.
    // With n = 1 the first match compares 1 with 0 and leaves n at 0, and the second match
    // compares 0 with 0 and is returned. Nodes without an object are passed over, and too few
    // matches give null.
    for (AKNode* node : document.GetTree()->GetNodes()) {
        AKObject* const object = node->GetObject();
        if (object != nullptr && object->IsKindOfT<T>() && n-- == 0)
            return static_cast<T*>(object);
    }
    return nullptr;
}

// Moves every kind of object away from its defaults.
void ChangeEverything(QVDocument& document)
{
    // Each kind is checked at the index used below, so a form that lost an object fails here with
    // a message instead of crashing on a null pointer. The return leaves only this helper.
    ASSERT_NE(Nth<QVObjectSequence>(document, 1), nullptr);
    ASSERT_NE(Nth<QVObjectAtomic>(document, 0), nullptr);
    ASSERT_NE(Nth<QVObjectCursor>(document, 0), nullptr);
    ASSERT_NE(Nth<QVObjectTrack>(document, 1), nullptr);
    Nth<QVObjectSequence>(document, 1)->SetUserVolume(-6.5);
    Nth<QVObjectSequence>(document, 1)->SetUserLoop(1);
    Nth<QVObjectAtomic>(document, 0)->SetUserPanora(0.25);
    Nth<QVObjectCursor>(document, 0)->SetUserMute(1);
    Nth<QVObjectTrack>(document, 1)->SetUserTrackVolume(-3.0);
    Nth<QVObjectTrack>(document, 1)->SetUserRouteOffset(2);
    // This is the same text as in the "GUI" record of DocumentForm, so the later check of "Window"
    // does not depend on whether the document was opened or imported from that form.
    document.GetHostSettings().SetValue("Window", AKValueSetasAKString(AKString("10 20 300 400")));
    // The level is set by hand, so a following DoDocumentSave has something to write whether or
    // not the setters above mark the document themselves.
    document.SetModified(kQVDocumentModifiedStrong);
}

void ExpectEverythingChanged(QVDocument const& document)
{
    ASSERT_NE(Nth<QVObjectTrack>(document, 1), nullptr);
    // The values -6.5, 0.25 and -3.0 are exact in binary and short in decimal, so a mismatch
    // points to a value that was lost or given to the wrong object, not to rounding on the way
    // through the file. The indexes must stay in step with ChangeEverything.
    EXPECT_DOUBLE_EQ(Nth<QVObjectSequence>(document, 1)->GetUserVolume(), -6.5);
    EXPECT_TRUE(Nth<QVObjectSequence>(document, 1)->IsUserLoop());
    EXPECT_DOUBLE_EQ(Nth<QVObjectAtomic>(document, 0)->GetUserPanora(), 0.25);
    EXPECT_TRUE(Nth<QVObjectCursor>(document, 0)->IsUserMute());
    EXPECT_DOUBLE_EQ(Nth<QVObjectTrack>(document, 1)->GetUserTrackVolume(), -3.0);
    EXPECT_EQ(Nth<QVObjectTrack>(document, 1)->GetUserRouteOffset(), 2u);
}

std::unique_ptr<QVDocument> NewDocument(unsigned int type)
{
    // The document is only constructed here and is not initialised until OnDocumentNew,
    // OnDocumentOpen or OnDocumentImport succeeds. That lets the same helper serve the tests in
    // which the open has to fail.
    return std::make_unique<QVDocument>(type, kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo);
}

// A document of the type read from the XML form written to `xmlPath`.
std::unique_ptr<QVDocument> DocumentFromForm(unsigned int type, std::string const& xmlPath)
{
    // The two types end in different states: an opened score has the XML file as its own file,
    // while an imported binary document has no file and counts as modified. Callers therefore use
    // DoDocumentSaveAs first, which brings both to the same state before DoDocumentSave is tried.
    auto document = NewDocument(type);
    char const* fileType = type == sBinaryType ? "TestBinary" : "Score";
    WriteXmlForm(xmlPath, DocumentForm(fileType, true));
    // The binary type reads the XML form as an import.
    int const status = type == sBinaryType ? document->OnDocumentImport(AKFilePath(xmlPath.c_str()), 0, nullptr)
                                           : document->OnDocumentOpen(AKFilePath(xmlPath.c_str()), 0, false);
    EXPECT_EQ(status, 0);
    return document;
}

// Runs each test once for each file form; the parameter is true for the binary form. googletest
// makes a new fixture for each run, so mDir starts empty and files of one test cannot be seen by
// another.
class DocumentFilesTest : public ::testing::TestWithParam<bool>
{
protected:
    unsigned int Type() const { return GetParam() ? sBinaryType : 1; }
    // The extension has to be the one registered for the type, "qvb" for the binary type and "qvd"
    // for "Score", so that the path matches the type the document is made with.
    std::string File(std::string const& stem) const { return mDir.At(stem + (GetParam() ? ".qvb" : ".qvd")); }
    TempDir mDir;
};

TEST_P(DocumentFilesTest, SaveOpenAndSaveAgainGiveTheSameBytes)
{
    auto first = DocumentFromForm(Type(), mDir.At("form.qvd"));
    ChangeEverything(*first);
    ASSERT_EQ(first->DoDocumentSaveAs(AKFilePath(File("one").c_str()), 0, nullptr), 0);
    // A successful save-as clears the modified state and makes the new path the document's file;
    // its name is then the file name without folder and extension.
    EXPECT_FALSE(first->IsModified());
    EXPECT_TRUE(first->IsFileExists());
    EXPECT_EQ(first->GetDocumentName().StdString(), "one");

    auto second = NewDocument(Type());
    ASSERT_EQ(second->OnDocumentOpen(AKFilePath(File("one").c_str()), 0, false), 0);
    EXPECT_TRUE(second->IsInitialized());
    EXPECT_FALSE(second->IsModified());
    ExpectEverythingChanged(*second);
    EXPECT_EQ(second->GetHostSettings(), first->GetHostSettings());
    EXPECT_EQ(AKValueGetasAKString(second->GetHostSettings().GetValue("Window")).StdString(), "10 20 300 400");
    // The second copy goes to a new name, since a save-as without the overwrite option refuses an
    // existing file. Equal bytes then also show that the file's own name does not find its way
    // into its contents.
    ASSERT_EQ(second->DoDocumentSaveAs(AKFilePath(File("two").c_str()), 0, nullptr), 0);

    Bytes const one = ReadBytes(File("one"));
    // Without this check two files that could not be read would both be empty and pass the
    // comparison below.
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(ReadBytes(File("two")), one);
}

TEST_P(DocumentFilesTest, SaveWritesOnlyWhatChanged)
{
    auto document = DocumentFromForm(Type(), mDir.At("form.qvd"));
    ASSERT_EQ(document->DoDocumentSaveAs(AKFilePath(File("doc").c_str()), 0, nullptr), 0);
    Bytes const marker = {'m', 'a', 'r', 'k'};
    // The file is replaced behind the document's back. If the marker is still there after a save,
    // the save did not touch the file; if it is gone, the file was written anew.
    WriteBytes(File("doc"), marker);

    ASSERT_EQ(document->DoDocumentSave(0, nullptr), 0);
    EXPECT_EQ(ReadBytes(File("doc")), marker) << "nothing changed: nothing written";
    // The weak level is the least that makes a save write. The strong level is not tried here, and
    // after the save the level has to be back at 0.
    document->SetModified(kQVDocumentModifiedWeak);
    ASSERT_EQ(document->DoDocumentSave(0, nullptr), 0);
    EXPECT_NE(ReadBytes(File("doc")), marker) << "a weak change is saved";
    EXPECT_EQ(document->GetModifiedLevel(), 0u);
}

TEST_P(DocumentFilesTest, SaveAsOverwritesOnlyWhenAsked)
{
    auto document = DocumentFromForm(Type(), mDir.At("form.qvd"));
    Bytes const existing = {'o', 'l', 'd'};
    WriteBytes(File("taken"), existing);
    // With options 0 an existing file is refused with its own error and keeps its bytes; the same
    // call with 0x4000 replaces it. That replacement also turns "taken" into a real document,
    // which the opens further down need.
    EXPECT_EQ(document->DoDocumentSaveAs(AKFilePath(File("taken").c_str()), 0, nullptr),
              kQVErrorDocumentCantOverwriteExistingFile);
    EXPECT_EQ(ReadBytes(File("taken")), existing);
    EXPECT_EQ(document->DoDocumentSaveAs(AKFilePath(File("taken").c_str()), 0x4000, nullptr), 0);
    EXPECT_NE(ReadBytes(File("taken")), existing);

    // A new document and an open copy have no file to save to.
    auto fresh = NewDocument(Type());
    ASSERT_EQ(fresh->OnDocumentNew(AKString("New"), 0, false), 0);
    // The document is marked as modified so that the save has a reason to write and cannot succeed
    // merely because nothing changed; what is left to stop it is the missing file.
    fresh->SetModified(kQVDocumentModifiedStrong);
    EXPECT_EQ(fresh->DoDocumentSave(0, nullptr), kQVErrorDocumentNoAssociatedFile);
    auto copy = NewDocument(Type());
    // The last argument opens the file as a copy: the document takes the contents and the name
    // "taken" but not the file, so a plain save cannot write over the original.
    ASSERT_EQ(copy->OnDocumentOpen(AKFilePath(File("taken").c_str()), 0, true), 0);
    EXPECT_EQ(copy->GetDocumentName().StdString(), "taken");
    EXPECT_FALSE(copy->IsFileExists());
    copy->SetModified(kQVDocumentModifiedStrong);
    EXPECT_EQ(copy->DoDocumentSave(0, nullptr), kQVErrorDocumentNoAssociatedFile);
    // Opening twice is refused.
    EXPECT_EQ(copy->OnDocumentOpen(AKFilePath(File("taken").c_str()), 0, false), kQVErrorDocumentAlreadyInitialized);
}

TEST_P(DocumentFilesTest, FailedSaveLeavesThePreviousFileAndTheDocumentModified)
{
    // The document gets a folder of its own, so the whole folder can be moved away or replaced
    // later without disturbing the form file beside it.
    std::filesystem::create_directory(mDir.At("show"));
    std::string const path = mDir.At("show/piece") + (GetParam() ? ".qvb" : ".qvd");
    auto document = DocumentFromForm(Type(), mDir.At("form.qvd"));
    ASSERT_EQ(document->DoDocumentSaveAs(AKFilePath(path.c_str()), 0, nullptr), 0);
    Bytes const saved = ReadBytes(path);

    // The file's folder becomes a file: the save cannot create its hidden file.
    std::filesystem::rename(mDir.At("show"), mDir.At("kept"));
    // With "show" now a plain file, the path "show/piece" cannot be created by any user, root
    // included; taking away write permission would not stop a test run as root.
    WriteBytes(mDir.At("show"), {'x'});
    ChangeEverything(*document);
    EXPECT_LT(document->DoDocumentSave(0, nullptr), 0);
    EXPECT_TRUE(document->IsModified());
    // A failed save must not drop the path either, or a later save would have nowhere to go. The
    // file moved to "kept" is the one written before and must still hold the same bytes.
    EXPECT_EQ(document->GetDocumentFilePath(), AKFilePath(path.c_str()));
    EXPECT_EQ(ReadBytes(mDir.At("kept/piece") + (GetParam() ? ".qvb" : ".qvd")), saved);

    // The target is a folder: the rename fails, the folder and its file stay.
    std::filesystem::remove(mDir.At("show"));
    // This makes both "show" and a folder with the document's own file name inside it. A new file
    // can now be written beside it, but a file cannot be renamed over a folder, so the save fails
    // at its last step instead of its first.
    std::filesystem::create_directories(path);
    WriteBytes(path + "/inside", saved);
    EXPECT_LT(document->DoDocumentSave(0, nullptr), 0);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(ReadBytes(path + "/inside"), saved);
    // Looks for names that begin with a dot: rfind with position 0 can match only at the start, so
    // ".piece" gives 0 and "piece" gives npos. A save that failed at the rename has to remove the
    // hidden file it wrote.
    for (auto const& entry : std::filesystem::directory_iterator(mDir.At("show")))
        EXPECT_EQ(entry.path().filename().string().rfind('.', 0), std::string::npos) << "hidden file left behind";
}

// A stored score (the document reader's seed files: their first byte picks
// the form) opens and saves again byte for byte: the keys and the layout of
// every object's record read as they were written.
TEST_P(DocumentFilesTest, AStoredScoreSavesAsItWasStored)
{
    Bytes const stored =
        ReadBytes(TestDataFolder() + "/../fuzz/corpus/DocumentReader/" + (GetParam() ? "binary-score" : "xml-score"));
    // At least one byte must follow the first one, which is cut off below. A missing seed file
    // reads as empty and stops here.
    ASSERT_GT(stored.size(), 1u) << "the stored score is missing";
    // The lowest bit of the first byte tells the form, 1 for binary and 0 for XML. It belongs to
    // the seed and not to the document, so both the file written and the final comparison start at
    // the second byte.
    ASSERT_EQ(stored[0] & 1, GetParam() ? 1 : 0);
    WriteBytes(File("stored"), Bytes(stored.begin() + 1, stored.end()));
    auto document = NewDocument(Type());
    ASSERT_EQ(document->OnDocumentOpen(AKFilePath(File("stored").c_str()), 0, false), 0);
    ASSERT_EQ(document->DoDocumentSaveAs(AKFilePath(File("saved").c_str()), 0, nullptr), 0);
    // EXPECT_TRUE on the comparison keeps a mismatch from printing both byte vectors in the test
    // log.
    EXPECT_TRUE(ReadBytes(File("saved")) == Bytes(stored.begin() + 1, stored.end()));
}

INSTANTIATE_TEST_SUITE_P(Forms, DocumentFilesTest, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) { return info.param ? "Binary" : "Xml"; });

// --- Versions and types ---

int sUpgradeCalls = 0;
// 99 is a version that none of the cases use, so finding 0 here later proves that the upgrader was
// called and was given 0, not that the variable was never written.
unsigned int sUpgradeVersion = 99;
int sUpgradeStatus = 0;

// Stands in for the real upgrader, leaves the document alone, records the call and returns
// whatever sUpgradeStatus holds. It is installed as a plain function pointer and can carry no
// state, which is why its results are kept in variables outside it.
int FakeUpgrader(QVDocument*, unsigned int version)
{
    ++sUpgradeCalls;
    sUpgradeVersion = version;
    return sUpgradeStatus;
}

TEST(QVDocumentFilesVersionTest, VersionZeroIsUpgradedOthersAreRefused)
{
    TempDir dir;
    struct Case {
        char const* fileType;
        bool withVersion;
        unsigned long long version;
        int expected;
        bool upgraded;
    };
    // Only version 0, meaning no "FileVers" key, is upgraded; version 1 is refused although it is
    // older than 2. The value 0x100000002 has 2 in its low 32 bits, so a reader that cut it to 32
    // bits before checking would accept it by mistake.
    Case const cases[] = {
        {"Score", true, 2, 0, false},
        {"Score", false, 0, 0, true},
        {"Score", true, 1, kAKErrorChunkUnknownVersion, false},
        {"Score", true, 3, kAKErrorChunkUnknownVersion, false},
        {"Score", true, 0x100000002ull, kAKErrorChunkUnknownVersion, false},
        {"Piece", true, 2, kQVErrorDocumentFormatNotRecognized, false},
        // Two types are registered: a file without type is not recognised.
        {nullptr, true, 2, kQVErrorDocumentFormatNotRecognized, false},
    };
    // The upgrader is installed for the class and not for one document, so it stays in place for
    // later tests until the null at the end takes it out. The checks in this test are EXPECTs, so
    // a failed one does not skip that last step.
    QVDocument::InstallOldFileUpgrader(&FakeUpgrader);
    for (Case const& c : cases) {
        sUpgradeCalls = 0;
        sUpgradeVersion = 99;
        std::string const path = dir.At("v.qvd");
        WriteXmlForm(path, DocumentForm(c.fileType, c.withVersion, c.version));
        auto document = NewDocument(1);
        // The capture begins after the form has been written and is made anew for each case, so
        // the lines searched below come from this open alone.
        LogCapture log;
        EXPECT_EQ(document->OnDocumentOpen(AKFilePath(path.c_str()), 0, false), c.expected) << c.version;
        EXPECT_EQ(document->IsInitialized(), c.expected == 0);
        EXPECT_EQ(sUpgradeCalls, c.upgraded ? 1 : 0) << c.version;
        if (c.upgraded) {
            EXPECT_EQ(sUpgradeVersion, 0u);
            bool logged = false;
            for (std::string const& line : log.Lines())
                logged |= line.find("Has detected old file format 0x0000. Data has been updated.") != std::string::npos;
            EXPECT_TRUE(logged);
        }
    }
    // A failed upgrade fails the open.
    sUpgradeStatus = -1;
    // The form has no version, so the open goes through the upgrader, which now returns -1. The
    // open has to hand on that same status and leave the document uninitialised.
    WriteXmlForm(dir.At("old.qvd"), DocumentForm("Score", false));
    auto document = NewDocument(1);
    EXPECT_EQ(document->OnDocumentOpen(AKFilePath(dir.At("old.qvd").c_str()), 0, false), -1);
    EXPECT_FALSE(document->IsInitialized());
    sUpgradeStatus = 0;
    QVDocument::InstallOldFileUpgrader(nullptr);
}

TEST(QVDocumentFilesVersionTest, ImportAndExportNeedABinaryTypeWithAnXmlForm)
{
    TempDir dir;
    auto score = DocumentFromForm(1, dir.At("form.qvd"));
    // "Score" has no binary form, so there is nothing to convert in either direction: export and
    // import both fail, the export leaves no file behind, and the importing document stays
    // uninitialised.
    EXPECT_EQ(score->DoDocumentExport(AKFilePath(dir.At("out").c_str()), 0, nullptr), kAKErrorMiscellaneous);
    EXPECT_FALSE(std::filesystem::exists(dir.At("out.xml")));
    auto importer = NewDocument(1);
    EXPECT_EQ(importer->OnDocumentImport(AKFilePath(dir.At("form.qvd").c_str()), 0, nullptr), kAKErrorMiscellaneous);
    EXPECT_FALSE(importer->IsInitialized());

    // The binary type exports its XML form without the host settings, and
    // imports it back as a modified document without a file.
    auto binary = DocumentFromForm(sBinaryType, dir.At("bform.xml"));
    // The path is given without an extension and the file is read back as "out.xml", so the export
    // adds the extension itself.
    ASSERT_EQ(binary->DoDocumentExport(AKFilePath(dir.At("out").c_str()), 0, nullptr), 0);
    AKDictionary exported;
    ASSERT_EQ(exported.LoadFromXmlFile(AKFilePath(dir.At("out.xml").c_str()), true), 0);
    for (char const* key : {"FileType", "FileVers", "Prefs", "Providers", "Objects"})
        EXPECT_TRUE(exported.ContainsKey(AKString(key))) << key;
    EXPECT_FALSE(exported.ContainsKey(AKString("GUI")));
    auto imported = NewDocument(sBinaryType);
    ASSERT_EQ(imported->OnDocumentImport(AKFilePath(dir.At("out.xml").c_str()), 0, nullptr), 0);
    EXPECT_TRUE(imported->IsModified());
    EXPECT_FALSE(imported->IsFileExists());
    EXPECT_NE(Nth<QVObjectCursor>(*imported, 0), nullptr);
}

// --- Corrupt files ---

struct Chunk {
    unsigned int signature;
    Bytes bytes;  // header and payload
};

unsigned int BigEndian32(Bytes const& bytes, size_t at)
{
    // Shifts the earlier bytes up and adds the next one below them. For 'T', 'R', 'E', 'E' the
    // value grows from 0x54 over 0x5452 and 0x545245 to 0x54524545, the number the tree chunk is
    // checked against.
    unsigned int value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

void PutLittle32(Bytes* bytes, size_t at, unsigned int value)
{
    // Overwrites four bytes in place, lowest byte first, so 0xFFFFFFF0 is stored as F0 FF FF FF.
    // The vector does not grow: the position plus four must lie within it.
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::vector<Chunk> SplitChunks(Bytes const& file)
{
    std::vector<Chunk> chunks;
    // The first 32 bytes are the file's header. After it come the chunks, each with a four-byte
    // signature, a four-byte little-endian payload size and the payload, so the next chunk begins
    // 8 + size bytes further on. Sizes are taken as they stand, so pass only whole files.
    size_t at = 32;
    while (at + 8 <= file.size()) {
        // The top byte is widened before its shift, because a byte of 0x80 or more moved up by 24
        // does not fit a signed int.
        size_t const size = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) | (size_t{file[at + 7]} << 24);
        chunks.push_back({BigEndian32(file, at), Bytes(file.begin() + at, file.begin() + at + 8 + size)});
        at += 8 + size;
    }
    return chunks;
}

Bytes JoinChunks(Bytes const& file, std::vector<Chunk> const& chunks)
{
    // The header is carried over unchanged and the chunks follow in the order given, so leaving
    // out, repeating or reordering list entries makes a file that differs in nothing else.
    Bytes joined(file.begin(), file.begin() + 32);
    for (Chunk const& chunk : chunks)
        joined.insert(joined.end(), chunk.bytes.begin(), chunk.bytes.end());
    return joined;
}

class CorruptFilesTest : public ::testing::Test
{
protected:
    // Opens the bytes as a document of the type: its status; a refused file
    // leaves the document uninitialised and registers no sound.
    int Open(unsigned int type, Bytes const& bytes)
    {
        // A new file each time: emptying one file again and again is slow.
        std::string const path = mDir.At("c" + std::to_string(mOpened++) + (type == sBinaryType ? ".qvb" : ".qvd"));
        WriteBytes(path, bytes);
        // The count is taken before the document is made and compared while the refused document
        // still exists. The failed open must therefore take back its sounds itself and cannot
        // leave that to the document's destructor.
        unsigned int const providers = QVProviderMgr::sShared.GetProviders().Count();
        auto document = NewDocument(type);
        int const status = document->OnDocumentOpen(AKFilePath(path.c_str()), 0, false);
        if (status != 0) {
            EXPECT_FALSE(document->IsInitialized());
            EXPECT_EQ(QVProviderMgr::sShared.GetProviders().Count(), providers);
        }
        return status;
    }
    Bytes Saved(unsigned int type)
    {
        auto document = DocumentFromForm(type, mDir.At("form.qvd"));
        std::string const path = mDir.At(type == sBinaryType ? "good.qvb" : "good.qvd");
        // 0x4000 lets the helper replace its own file, so it can be called more than once in a
        // test.
        EXPECT_EQ(document->DoDocumentSaveAs(AKFilePath(path.c_str()), 0x4000, nullptr), 0);
        return ReadBytes(path);
    }
    TempDir mDir;
    unsigned int mOpened = 0;
};

TEST_F(CorruptFilesTest, EveryTruncationIsRefused)
{
    for (unsigned int type : {1u, sBinaryType}) {
        Bytes const good = Saved(type);
        // The whole file has to open first; otherwise the refusals below would prove nothing about
        // the cuts.
        ASSERT_EQ(Open(type, good), 0);
        // A binary file cut right after its tree is a whole file without
        // host settings; the XML form ends with a new line after its last
        // element.
        size_t const complete =
            type == sBinaryType ? good.size() - SplitChunks(good).back().bytes.size() : good.size() - 1;
        // Every cut in the first bytes and the last ones, a sample between.
        for (size_t size = 0; size < complete; ++size) {
            // Opening every possible cut would take long, so the middle is sampled. If complete
            // were 1000, sizes 0 to 79 and 921 to 999 would all be tried, and between them only
            // multiples of 7 such as 84 and 91. The subtraction cannot wrap, as size stays below
            // complete.
            if (size < 80 || complete - size < 80 || size % 7 == 0) {
                EXPECT_LT(Open(type, Bytes(good.begin(), good.begin() + size)), 0) << type << " " << size;
            }
        }
    }
}

TEST_F(CorruptFilesTest, BinaryChunksAreCheckedBeforeUse)
{
    Bytes const good = Saved(sBinaryType);
    std::vector<Chunk> const chunks = SplitChunks(good);
    // The cases below address chunks by index: 1 is the sound list, 2 the tree and 3 the host
    // settings. The join check then shows that splitting and joining change nothing by themselves,
    // so a refusal comes from the damage done on purpose.
    ASSERT_EQ(chunks.size(), 4u);
    ASSERT_EQ(chunks[2].signature, 0x54524545u);  // 'TREE'
    ASSERT_EQ(JoinChunks(good, chunks), good);

    // An unknown chunk is skipped.
    std::vector<Chunk> extra = chunks;
    // A complete chunk of 16 bytes: the signature, a size of 8 and eight payload bytes. The size
    // has to be right, since the reader needs it to step over a chunk it does not know.
    extra.insert(extra.begin() + 1, Chunk{0, Bytes{'J', 'U', 'N', 'K', 8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}});
    EXPECT_EQ(Open(sBinaryType, JoinChunks(good, extra)), 0);

    struct Case {
        char const* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Each damaged file starts from a fresh copy of the good one, so one case holds one fault and
    // its message names what was refused.
    Bytes bytes = good;
    // Offset 36 is the size field of the first chunk, right after its signature. The value is far
    // larger than the file, and adding it to a 32-bit position could wrap back to a small number,
    // so a check made after such a sum could miss it.
    PutLittle32(&bytes, 32 + 4, 0xFFFFFFF0u);
    cases.push_back({"size past the end", bytes});
    bytes = good;
    PutLittle32(&bytes, 32 + 8 + 8, 0x7FFFFFFFu);
    cases.push_back({"huge dictionary count", bytes});
    bytes = good;
    // The tree chunk begins after the header and the first two chunks; 8 more bytes skip its own
    // header and reach the node count at the start of its payload. A count of 0x10000000 must be
    // refused by comparing it with the bytes present, not by trying to allocate it.
    size_t const tree = 32 + chunks[0].bytes.size() + chunks[1].bytes.size();
    PutLittle32(&bytes, tree + 8, 0x10000000u);
    cases.push_back({"huge node count", bytes});
    std::vector<Chunk> reordered = {chunks[0], chunks[2], chunks[1], chunks[3]};
    cases.push_back({"tree before sound list", JoinChunks(good, reordered)});
    cases.push_back({"no tree", JoinChunks(good, {chunks[0], chunks[1], chunks[3]})});
    cases.push_back({"two trees", JoinChunks(good, {chunks[0], chunks[1], chunks[2], chunks[2], chunks[3]})});
    bytes = good;
    bytes[4] = 'X';
    cases.push_back({"unknown byte order", bytes});
    bytes = good;
    bytes[11] = 3;
    cases.push_back({"version 3", bytes});
    bytes = good;
    bytes[11] = 1;
    cases.push_back({"version 1", bytes});
    bytes = good;
    // Flipping one bit gives a different value whatever the byte held before, so the case stays
    // valid if the signature of the test type is changed.
    bytes[15] ^= 1;
    cases.push_back({"other type", bytes});
    for (Case const& c : cases)
        EXPECT_LT(Open(sBinaryType, c.bytes), 0) << c.what;
}

TEST_F(CorruptFilesTest, AFailedTreeTakesBackTheSoundsOfItsFile)
{
    AKDictionary form = DocumentForm("Score", true);
    AKDictionary entry;
    entry.SetValue("ID", AKValueSetasUInt(7));
    entry.SetValue("Path", AKValueSetasAKString(AKString(mDir.At("Missing Sound.wav").c_str())));
    AKValueArray list;
    list.Push(AKValueSetasAKDictionary(entry));
    AKDictionary providers;
    providers.SetValue("Providers", AKValueSetasAKValueArray(list));
    form.SetValue("Providers", AKValueSetasAKDictionary(providers));
    WriteXmlForm(mDir.At("sounds.qvd"), form);
    Bytes const good = ReadBytes(mDir.At("sounds.qvd"));
    // The good file is opened first to prove that its sound really gets registered, even though
    // the sound file does not exist. Without that step the failing open could pass simply because
    // the list was never read.
    unsigned int const before = QVProviderMgr::sShared.GetProviders().Count();
    ASSERT_EQ(Open(1, good), 0);
    ASSERT_EQ(QVProviderMgr::sShared.GetProviders().Count(), before + 1) << "the file's sound is registered";
    unsigned int removed = 0;
    // Open has already destroyed its document, so the sound is unused and can be removed. It has
    // to go before the second half: if it were still registered, the failing open might add
    // nothing, and there would be nothing for it to take back.
    QVProviderMgr::sShared.RemoveUnusedProviders(&removed);
    ASSERT_EQ(QVProviderMgr::sShared.GetProviders().Count(), before);

    // The same file with an object of no known class under the root.
    form.SetValue("Objects", AKValueSetasAKDictionary(Node("root", nullptr, {Node("nosuch", "X")})));
    WriteXmlForm(mDir.At("sounds.qvd"), form);
    // The sound list is still valid and only the tree fails, on the class "nosuch". The check that
    // the sound is gone again is made inside Open.
    EXPECT_LT(Open(1, ReadBytes(mDir.At("sounds.qvd"))), 0);
}

// --- Progress and cancel of an open ---

// Stops the work the first time it is told a fraction of `stopAt` or more
// (below 0: never); notes every fraction told.
class StoppingListener : public AKWorkProgressListener
{
public:
    explicit StoppingListener(double stopAt) : mStopAt(stopAt) {}
    bool OnWorkProgress(double fraction) override
    {
        told.push_back(fraction);
        // The count is raised before the flag is updated, so the call that stops the work is not
        // counted itself. With stopAt 0.5 and the fractions 0.2, 0.5 and 0.6, the answers are
        // true, false and false, and toldAfterStop ends at 1.
        if (stopped)
            ++toldAfterStop;
        // Once set, the flag stays set, so a smaller fraction told later cannot start the work
        // again. A negative fraction does not stop it even when stopAt is 0.
        stopped = stopped || (mStopAt >= 0.0 && fraction >= mStopAt);
        return !stopped;
    }
    std::vector<double> told;
    bool stopped = false;
    int toldAfterStop = 0;

private:
    double mStopAt;
};

// A document of `count` sequences of two tracks each, with one sound: large
// enough that its read and its objects each tell their progress.
AKDictionary ManySequencesForm(std::string const& soundPath, int count)
{
    std::vector<AKDictionary> sequences;
    for (int i = 0; i < count; ++i)
        sequences.push_back(Node("sequenc", "S", {Node("track", "L"), Node("track", "R")}));
    AKDictionary file = DocumentForm("Score", true);
    // Replaces the small tree of DocumentForm and keeps its type, version and host settings. For
    // 3000 sequences this makes 9004 objects: the root, three folders, the sequences and two
    // tracks in each.
    file.SetValue("Objects", AKValueSetasAKDictionary(Node("root", nullptr,
                                                           {Node("foldSeq", nullptr, sequences),
                                                            Node("foldCrs", nullptr), Node("foldTmp", nullptr)})));
    AKDictionary entry;
    entry.SetValue("ID", AKValueSetasUInt(7));
    entry.SetValue("Path", AKValueSetasAKString(AKString(soundPath.c_str())));
    AKValueArray list;
    list.Push(AKValueSetasAKDictionary(entry));
    AKDictionary providers;
    providers.SetValue("Providers", AKValueSetasAKValueArray(list));
    file.SetValue("Providers", AKValueSetasAKDictionary(providers));
    return file;
}

TEST_F(CorruptFilesTest, AnOpenCancelledAtAnyStepLeavesNothingBehind)
{
    WriteXmlForm(mDir.At("many.qvd"), ManySequencesForm(mDir.At("Sound.wav"), 3000));
    Bytes const many = ReadBytes(mDir.At("many.qvd"));

    // Run through, the open tells its progress from its file's values to
    // its last objects, then its end as its views are made, never
    // backwards.
    {
        StoppingListener listener(-1.0);
        // The listener is not passed to the open; the scope puts it in place for the work done
        // while the scope exists. The block around this part ends it before the cancelled opens
        // install their own.
        AKWorkProgressScope const scope(&listener);
        auto document = NewDocument(1);
        ASSERT_EQ(document->OnDocumentOpen(AKFilePath(mDir.At("many.qvd").c_str()), 0, false), 0);
        unsigned int removed = 0;
        // The document has to be gone before the unused sounds are removed, or its sound could
        // still be in use and stay registered. The opens below compare the number of sounds and
        // should start without it.
        document.reset();
        QVProviderMgr::sShared.RemoveUnusedProviders(&removed);
        std::vector<double> known;
        // Negative values are left out, as they are not positions between 0 and 1 and would break
        // the check of the order.
        for (double fraction : listener.told)
            if (fraction >= 0.0)
                known.push_back(fraction);
        ASSERT_FALSE(known.empty());
        EXPECT_TRUE(std::is_sorted(known.begin(), known.end()));
        // The reading takes the part of the progress up to this fraction and the bounds are scaled
        // by it, so they move along if the constant changes. Values are expected below 0.6 of it
        // and objects above 0.65.
        double const read = QVDocument::kOpenReadEnds;
        EXPECT_LT(known.front(), 0.6 * read) << "the file's values";
        EXPECT_TRUE(std::any_of(known.begin(), known.end(), [&](double f) { return f > 0.65 * read && f <= read; }))
            << "the objects";
        EXPECT_EQ(known.back(), 1.0) << "the end";
    }

    // Cancelled at its start, in the file's values, between the values and the objects,
    // among the objects, and at the end, the objects all made: the open
    // stops there and fails as a whole (Open checks no sound is left
    // registered; the sanitizer, that nothing read is leaked).
    double const read = QVDocument::kOpenReadEnds;
    struct Case {
        char const* where;
        // The stops are chosen to fall into different phases: 1e-9 stops at the first fraction
        // above zero, and 0.62 of the reading lies between the bounds 0.6 and 0.65 used above. At
        // 1.0 the objects exist already and have to be taken down again.
        double stopAt;
    } const cases[] = {
        {"start", 0.0}, {"values", 1e-9}, {"after the sounds", 0.62 * read}, {"objects", 0.8 * read}, {"end", 1.0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.where);
        // The listener is declared before the scope that points to it, so the scope is destroyed
        // first and never refers to a dead listener.
        StoppingListener listener(c.stopAt);
        AKWorkProgressScope const scope(&listener);
        EXPECT_EQ(Open(1, many), kAKErrorCancelled);
        EXPECT_TRUE(listener.stopped);
        EXPECT_EQ(listener.toldAfterStop, 0) << "the work went on after its cancel";
        EXPECT_TRUE(scope.IsCancelled());
    }

    // The next open, without a listener, reads the whole document.
    auto document = NewDocument(1);
    ASSERT_EQ(document->OnDocumentOpen(AKFilePath(mDir.At("many.qvd").c_str()), 0, false), 0);
    // Index 2999 is found only if at least 3000 sequences were made, so a cancel that lingered and
    // cut this open short would show here.
    EXPECT_NE(Nth<QVObjectSequence>(*document, 2999), nullptr);
}

// --- Record and bounce names ---

TEST_F(CorruptFilesTest, WhatCannotBeADocumentIsRefusedFromItsFirstBytes)
{
    Bytes const good = Saved(1);
    // A byte-order mark and blanks may lead the markup.
    std::string text = "\xEF\xBB\xBF \n\t";
    text.append(good.begin(), good.end());
    Bytes const led(text.begin(), text.end());
    EXPECT_EQ(Open(1, led), 0);

    struct Case {
        char const* what;
        Bytes bytes;
    } const cases[] = {
        {"empty", {}},
        {"zero bytes", Bytes(4096, 0)},
        {"a sound file", {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"only blanks", Bytes(600, ' ')},
    };
    for (Case const& c : cases) {
        // A capture for each case makes the first line the one this open wrote. It has to be the
        // message about the format, so a parser error logged before it would fail the test.
        LogCapture log;
        EXPECT_EQ(Open(1, c.bytes), kQVErrorDocumentFormatNotRecognized) << c.what;
        ASSERT_FALSE(log.Lines().empty()) << c.what;
        EXPECT_NE(log.Lines().front().find("file-format is not recognized"), std::string::npos)
            << c.what << ": " << log.Lines().front();
    }

    // 1 GB of zero bytes that take no room on the disk is refused without
    // being read; so is a file of markup larger than any document read.
    std::string const huge = mDir.At("huge.qvd");
    WriteBytes(huge, {});
    // Extending a file this way adds a hole that reads as zeros and, on common Linux file systems,
    // takes no disk blocks.
    std::filesystem::resize_file(huge, 1ull << 30);
    auto document = NewDocument(1);
    EXPECT_EQ(document->OnDocumentOpen(AKFilePath(huge.c_str()), 0, false), kQVErrorDocumentFormatNotRecognized);
    std::string const large = mDir.At("large.qvd");
    WriteBytes(large, good);
    // The file begins with a valid document and is one byte over the limit. Its first bytes pass
    // as markup, so the size is the only ground for refusal, and the error differs from the one
    // for an unknown format.
    std::filesystem::resize_file(large, kQVDocumentXmlMaxFileSize + 1);
    LogCapture log;
    document = NewDocument(1);
    EXPECT_EQ(document->OnDocumentOpen(AKFilePath(large.c_str()), 0, false), kAKErrorFileDataTooBig);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().front().find("The document \"large\" is too big to be read"), std::string::npos)
        << log.Lines().front();
    EXPECT_FALSE(document->IsInitialized());
}

TEST_F(CorruptFilesTest, AnotherFileNamedIsNeverOpenedInItsPlace)
{
    // The files beside the ones asked for are valid documents, so an open that quietly fell back
    // to the document of the same name would succeed and be caught by the checks below.
    Bytes const good = Saved(1);
    WriteBytes(mDir.At("tone.qvd"), good);
    WriteBytes(mDir.At("plaindir.qvd"), good);
    WriteBytes(mDir.At("Concert.qvd"), good);
    WriteBytes(mDir.At("tone.wav"), {'R', 'I', 'F', 'F'});
    std::filesystem::create_directory(mDir.At("plaindir"));

    // A sound file or a folder beside a document of its name: refused,
    // the document named by the file given, and the log naming its path.
    for (char const* given : {"tone.wav", "plaindir"}) {
        LogCapture log;
        auto document = NewDocument(1);
        EXPECT_EQ(document->OnDocumentOpen(AKFilePath(mDir.At(given).c_str()), 0, false),
                  kQVErrorDocumentFormatNotRecognized)
            << given;
        EXPECT_FALSE(document->IsInitialized());
        // The name keeps its extension, "tone.wav" and not "tone", so a message to the user shows
        // the file that was given and not the document beside it.
        EXPECT_EQ(std::string(document->GetDocumentName().c_str()), given);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines().front().find("The file \"" + mDir.At(given) + "\" is not a document"), std::string::npos)
            << log.Lines().front();
    }
    // A name without the extension that names nothing else still reaches
    // the document beside it.
    auto document = NewDocument(1);
    EXPECT_EQ(document->OnDocumentOpen(AKFilePath(mDir.At("Concert").c_str()), 0, false), 0);
    EXPECT_EQ(std::string(document->GetDocumentFilePath().c_str()), mDir.At("Concert.qvd"));
}

TEST(QVDocumentFilesNamesTest, RecordingsAndBouncesShareOneCounter)
{
    TempDir dir;
    std::filesystem::create_directory(dir.At("rec"));
    // The preferences and the standard folders are shared by the whole test program, so their
    // values are kept here and put back at the end of the test.
    AKFilePath const savedFolder = QVPrefs::sShared.GetRecordSoundFolderPath();
    QVPrefs::sShared.SetRecordSoundFolderPath(AKFilePath((dir.At("rec") + "/").c_str()));
    std::string const extension = QVAudioFormatGetFileExtension(QVPrefs::sShared.GetRecordSoundFormat()).StdString();

    QVDocument document(1, kQVDocumentFlagPrivate);
    ASSERT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
    AKFilePath path;
    ASSERT_EQ(document.ComputeNextRecordSoundFilePath(&path), 0);
    EXPECT_EQ(std::string(path.c_str()), dir.At("rec/Doc Rec001.") + extension);
    // The first call gave out 001 and moved the counter on, although no file was made. With 002
    // now present the next call skips to 003, the bounce after it takes 004, and the counter
    // stands at 5.
    WriteBytes(dir.At("rec/Doc Rec002.") + extension, {});
    ASSERT_EQ(document.ComputeNextRecordSoundFilePath(&path), 0);
    EXPECT_EQ(std::string(path.c_str()), dir.At("rec/Doc Rec003.") + extension);
    ASSERT_EQ(document.ComputeNextBounceSoundFilePath(AKFilePath(), AKString("wav"), true, &path), 0);
    EXPECT_EQ(std::string(path.c_str()), dir.At("rec/Doc Bnc004.wav"));
    // A given path gives folder and name; unnumbered, the counter stays.
    ASSERT_EQ(
        document.ComputeNextBounceSoundFilePath(AKFilePath((dir.At("Mix")).c_str()), AKString("wav"), false, &path), 0);
    EXPECT_EQ(std::string(path.c_str()), dir.At("Mix.wav"));
    EXPECT_EQ(document.GetRecordFileCounter(), 5u);

    // All 1000 numbers taken: no name, rather than one that exists.
    for (unsigned int n = 5; n < 1005; ++n) {
        char name[32];
        snprintf(name, sizeof(name), "rec/Doc Bnc%03u.wav", n);
        WriteBytes(dir.At(name), {});
    }
    EXPECT_LT(document.ComputeNextBounceSoundFilePath(AKFilePath(), AKString("wav"), true, &path), 0);
    // A failed search clears the path, which still held "Mix.wav" from the call before, and leaves
    // the counter at 5 so that a later call begins from the same number.
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(document.GetRecordFileCounter(), 5u);

    // Without the record folder the files go where the preferences show:
    // the music folder, and without one the home folder; a given folder that
    // is missing counts as none.
    AKFilePath const savedMusic = QVGetStandardPath(kQVStandardFolderMusic);
    AKFilePath const savedHome = QVGetStandardPath(kQVStandardFolderHome);
    std::filesystem::create_directory(dir.At("music"));
    std::filesystem::create_directory(dir.At("home"));
    QVStandardFolders::SetStandardPath(kQVStandardFolderMusic, AKFilePath((dir.At("music") + "/").c_str()));
    QVStandardFolders::SetStandardPath(kQVStandardFolderHome, AKFilePath((dir.At("home") + "/").c_str()));
    // "gone" is never created, so the record folder set in the preferences does not exist and the
    // fallback has to be used. "music" and "home" were created above for it to find.
    QVPrefs::sShared.SetRecordSoundFolderPath(AKFilePath((dir.At("gone") + "/").c_str()));
    ASSERT_EQ(document.ComputeNextBounceSoundFilePath(AKFilePath(), AKString("wav"), false, &path), 0);
    EXPECT_EQ(std::string(path.c_str()), dir.At("music/Doc Bnc.wav"));
    // Only the missing folder of the given path is dropped; its name is kept, so "gone/Mix"
    // becomes "Mix.wav" in the music folder.
    ASSERT_EQ(
        document.ComputeNextBounceSoundFilePath(AKFilePath(dir.At("gone/Mix").c_str()), AKString("wav"), false, &path),
        0);
    EXPECT_EQ(std::string(path.c_str()), dir.At("music/Mix.wav"));
    // "nomusic" does not exist either, which leaves the home folder as the last choice.
    QVStandardFolders::SetStandardPath(kQVStandardFolderMusic, AKFilePath((dir.At("nomusic") + "/").c_str()));
    ASSERT_EQ(document.ComputeNextBounceSoundFilePath(AKFilePath(), AKString("wav"), false, &path), 0);
    EXPECT_EQ(std::string(path.c_str()), dir.At("home/Doc Bnc.wav"));
    ASSERT_EQ(document.ComputeNextRecordSoundFilePath(&path), 0);
    // Only the folders are compared, since the file name carries the running number. The second
    // check ties the result to the folder the preferences themselves report, so the two cannot
    // drift apart.
    EXPECT_EQ(path.Path(), QVGetStandardPath(kQVStandardFolderHome).Path());
    EXPECT_EQ(path.Path(), QVPrefs::sShared.GetRecordSoundFolderPathResolved().Path());
    QVStandardFolders::SetStandardPath(kQVStandardFolderMusic, savedMusic);
    QVStandardFolders::SetStandardPath(kQVStandardFolderHome, savedHome);
    QVPrefs::sShared.SetRecordSoundFolderPath(savedFolder);
}

}  // namespace
