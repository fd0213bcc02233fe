// Selection models and their manager: model IDs, names, the change stamp,
// direct access, the dictionary form and the custom players file, the
// checks of models read from an edited file, and the log lines.

#include "tree/AKEngineServices.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/values/AKStamps.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "tree/selection/AKTreeSelModel.h"
#include "foundation/files/AKFileSystemText.h"
#include "tree/selection/AKTreeSelModelMgr.h"
#include "tests/support/LogCapture.h"
#include "tests/tree/fixtures/SelTestFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An engine that answers a bare file name: a settings folder it does not have.
class BareNameServices : public AKEngineServices
{
public:
    // Hands the name back with no folder before it. Such a path would point into the current
    // folder, which is why the manager must treat it as having no default file.
    AKFilePath GetSettingsFilePath(AKString const& name) const override { return AKFilePath(name); }
};

// Reads in binary mode so that the tests compare exact bytes. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string ReadText(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream closes on return, so the text is on disk before the
// loader under test opens it.
void WriteText(std::string const& path, std::string const& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The result is a reference, so the dictionary has to stay alive and unchanged while it is used.
AKValue const& At(AKDictionary const& dictionary, char const* key) { return dictionary.GetValue(key); }

std::string StringAt(AKDictionary const& dictionary, char const* key)
{
    return AKValueGetasAKString(dictionary.GetValue(key)).StdString();
}

// A model dictionary as the file holds it.
AKDictionary ModelDico(char const* name, unsigned long long date, char const* classSup, char const* classes,
                       unsigned int count, AKDictionary const& objects)
{
    // The summary values go in exactly as given, with no comparison to the objects. The
    // edited-file tests depend on this to build dictionaries whose count, classes or base class
    // are wrong.
    AKDictionary dictionary;
    dictionary.SetValue("ModelName", AKValueSetasAKString(AKString(name)));
    dictionary.SetValue("ModelDate", AKValueSetasUInt(date));
    dictionary.SetValue("ClassSup", AKValueSetasAKString(AKString(classSup)));
    dictionary.SetValue("Classes", AKValueSetasAKString(AKString(classes)));
    dictionary.SetValue("ObjCount", AKValueSetasUInt(count));
    dictionary.SetValue("Objects", AKValueSetasAKDictionary(objects));
    return dictionary;
}

AKDictionary ModelsFile(std::initializer_list<AKValue> models)
{
    // Entries are plain values and not necessarily dictionaries, so a test can also place a number
    // in the list.
    AKDictionary top;
    top.SetValue("Models", AKValueSetasAKValueArray(AKValueArray(models)));
    return top;
}

// Gives the names in list order, with an empty string for a model without a name, so one
// comparison checks count, order and names together.
std::vector<std::string> NamesOf(AKTreeSelModelMgr const& models)
{
    std::vector<std::string> names;
    for (AKTreeSelModel const* model : models.GetModels())
        names.push_back(model->GetModelName().StdString());
    return names;
}

std::vector<AKModelID> IDsOf(AKTreeSelModelMgr const& models)
{
    // Copies the manager's own ID list instead of asking each model, so a comparison with the
    // models' IDs shows whether the two lists agree.
    std::vector<AKModelID> ids;
    for (AKModelID modelID : models.GetModelIDs())
        ids.push_back(modelID);
    return ids;
}

// Runs the body in a new process started for this test alone, so that the
// process-wide model counter starts afresh; the body prints what failed and
// answers whether everything held.
template <class Body>
void ExpectInFreshProcess(Body body)
{
    // The "threadsafe" style starts the test program anew and runs just this test up to the
    // statement. The "fast" style would fork, and the child would inherit a counter already raised
    // by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail in the child would not reach the parent, so the body answers with a
    // bool that becomes the exit code: 0 when all held, 1 otherwise. The empty pattern accepts any
    // text on stderr, which leaves the body free to print its reason.
    EXPECT_EXIT(std::exit(body() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// The fixture: the usual document, a private temporary folder as the
// settings folder, and the shared manager emptied around every test.
class TreeSelModelTest : public SelTreeTest
{
protected:
    void SetUp() override
    {
        SelTreeTest::SetUp();
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/orvel-models-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fTempDir = pattern;
        // The settings folder is given with a closing slash. fTempDir itself has none, and
        // TempPath adds the slash when it builds a name.
        TreeTestServices().SetSettingsFolder(AKFilePath(fTempDir + "/"));
        // The shared manager outlives the tests, so models left in it would show up in the name
        // lists compared here.
        AKTreeSelModelMgr::sShared.RemoveAllModels();
    }
    void TearDown() override
    {
        AKTreeSelModelMgr::sShared.RemoveAllModels();
        // One test installs a null engine and then a services object local to its body, which no
        // longer exists at this point. The fixture's own services are therefore put back before
        // the settings folder is reset.
        AKEngineServices::Install(&TreeTestServices());
        // The folder is about to be deleted, so the services must stop naming it.
        TreeTestServices().SetSettingsFolder(AKFilePath());
        std::filesystem::remove_all(fTempDir);
        SelTreeTest::TearDown();
    }

    std::string TempPath(char const* name) const { return fTempDir + "/" + name; }
    // Builds the expected path from the temporary folder and the file name, without asking the
    // manager, so it can serve as a check on GetDefaultXmlFilePath.
    std::string DefaultFile() const { return TempPath(kAKTreeSelModelsFileName); }

    // Path of the private folder without a closing slash, set by SetUp and removed with its
    // content by TearDown.
    std::string fTempDir;
};

// --- Model IDs ---

TEST_F(TreeSelModelTest, TheFirstModelOfAProcessIs101AndIDsAreNeverReused)
{
    // The counter is shared by the whole process, so the absolute numbers 101 to 105 can only be
    // expected in a process that has made no model yet.
    ExpectInFreshProcess([] {
        AKTreeSelModelMgr models;
        AKTreeSelModel* first = models.CreateModel("A");
        bool ok = first->GetModelID() == 101;
        models.RemoveModel(first);
        AKTreeSelModel* second = models.CreateModel("B");
        // Removing model 101 does not give its number back: the next one is 102, and looking up
        // 101 finds nothing.
        ok = ok && second->GetModelID() == 102 && models.GetModelByID(101) == nullptr &&
             models.GetModelByID(102) == second;
        // A model made outside the manager takes an ID all the same.
        AKTreeSelModel outside("C");
        // The model outside the manager used up 103, so D becomes 104 although it is only the
        // second model in the list.
        ok = ok && outside.GetModelID() == 103 && models.CreateModel("D")->GetModelID() == 104;
        models.RemoveAllModels();
        // Emptying the manager does not restart the count either.
        ok = ok && models.CreateModel("E")->GetModelID() == 105;
        if (!ok)
            std::fprintf(stderr, "model IDs are not 101, 102, ... in creation order\n");
        return ok;
    });
}

TEST_F(TreeSelModelTest, ModelsLoadedFromAFileTakeTheNextIDs)
{
    AKTreeSelModelMgr models;
    AKModelID keptID = models.CreateModel("Kept")->GetModelID();
    // The temporary probe takes an ID and is gone at the end of the statement, so "last" is the
    // newest ID given out. If Kept had 101, the probe would have 102 and the loaded models 103 and
    // 104.
    AKModelID last = AKTreeSelModel("probe").GetModelID();
    AKDictionary file = ModelsFile({AKValueSetasAKDictionary(ModelDico("A", 1, "", "", 0, kAKNullDictionary)),
                                    AKValueSetasAKDictionary(ModelDico("B", 2, "", "", 0, kAKNullDictionary))});

    EXPECT_EQ(models.ReadFromDictionary(file), 0);
    EXPECT_EQ(IDsOf(models), (std::vector<AKModelID>{last + 1, last + 2}));
    EXPECT_EQ(NamesOf(models), (std::vector<std::string>{"A", "B"}));
    // Reading replaced the list, so the ID of the former model leads nowhere, although that number
    // was not given to anyone else.
    EXPECT_EQ(models.GetModelByID(keptID), nullptr);
}

// --- Names ---

TEST_F(TreeSelModelTest, NamesAreTrimmedAndCutTo64CharactersWhenSetButNotWhenRead)
{
    std::string seventy(70, 'x');
    // The fourth row fixes the order of the two steps. Trimming first leaves 64 y's and a z, and
    // the cut then drops the z. Cutting first would keep two blanks and 62 y's, and the result
    // would be too short. Blanks inside a name stay, as in the first row.
    struct Case {
        std::string given;
        std::string stored;
    } cases[] = {
        {"  My  Player \t", "My  Player"},
        {"\t\t", ""},
        {seventy, std::string(64, 'x')},
        {"  " + std::string(64, 'y') + "z ", std::string(64, 'y')},
        {"Plain", "Plain"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(AKTreeSelModel(c.given).GetModelName().StdString(), c.stored);
        AKTreeSelModel renamed("Other");
        // The answer is true in every row because no treated name equals "Other". The constructor
        // and the setter have to treat a name alike.
        EXPECT_TRUE(renamed.SetModelName(c.given));
        EXPECT_EQ(renamed.GetModelName().StdString(), c.stored);
    }

    // A name read from a dictionary is taken as it is.
    AKTreeSelModel read("");
    // Two blanks, 70 letters and one blank make 73 characters, over the limit and untrimmed, so
    // either treatment would show in the comparison below.
    AKString storedName(("  " + seventy + " ").c_str());
    AKDictionary dictionary;
    dictionary.SetValue("ModelName", AKValueSetasAKString(storedName));
    EXPECT_EQ(read.SetupFromDictionary(dictionary), 0);
    EXPECT_EQ(read.GetModelName(), storedName);
}

// Names beyond Mac Roman, typed near the limit: whole characters are kept,
// 64 of them at most, each read back as typed.
TEST_F(TreeSelModelTest, NamesBeyondMacRomanAreCutAtACharacter)
{
    // The literal is split after \xB3 because a hex escape takes in every hex digit that follows,
    // and the "d" is one. The nine characters need 16 bytes, so a cut that counted bytes would
    // give a different result from one that counts characters.
    std::string const name = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA \xE9\x9F\xB3 \xE2\x99\xAB ";  // 9 characters
    std::string seven;                                                // 63 characters
    for (int i = 0; i < 7; ++i)
        seven += name;
    // Seven repeats make 63 characters in 112 bytes. Alone, they lose their final blank and 62
    // remain. With one more character they are exactly 64, and the blank is now inside and stays.
    // With two more they are 65, and the last is dropped whole, however many bytes it has.
    struct Case {
        std::string given;
        std::string stored;
    } const cases[] = {
        {seven, seven.substr(0, seven.size() - 1)},  // the last blank trimmed
        {seven + "x", seven + "x"},                  // 64
        {seven + "\xE2\x99\xAB", seven + "\xE2\x99\xAB"},
        {seven + "\xE2\x99\xAB\xE9\x9F\xB3", seven + "\xE2\x99\xAB"},  // 65: the last one left out
        {seven + "x\xC5\x81", seven + "x"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.given);
        // The name is stored in the engine's own text form. Converting it back before comparing
        // shows that the cut has not split the stored form of a character.
        AKString const given = AKEnginePathTextFromSystemText(c.given);
        EXPECT_EQ(AKSystemTextFromEnginePathText(AKTreeSelModel(given).GetModelName()), c.stored);
        AKTreeSelModel renamed("Other");
        EXPECT_TRUE(renamed.SetModelName(given));
        EXPECT_EQ(AKSystemTextFromEnginePathText(renamed.GetModelName()), c.stored);
    }
}

TEST_F(TreeSelModelTest, RenamingAnswersWhetherTheTreatedNameChangedAndMovesTheStamp)
{
    AKTreeSelModelMgr models;
    AKTreeSelModel* model = models.CreateModel("Solo");
    unsigned int stamp = models.GetChangeStamp();

    // The new name is trimmed before it is compared, so " Solo\t" is still "Solo": the answer is
    // false and the stamp stays.
    EXPECT_FALSE(models.RenameModel(model, " Solo\t"));
    EXPECT_EQ(models.GetChangeStamp(), stamp);
    EXPECT_TRUE(models.RenameModel(model, "  Duo "));
    EXPECT_EQ(model->GetModelName().StdString(), "Duo");
    EXPECT_EQ(models.GetChangeStamp(), stamp + 1);

    // Null, foreign and removed models change nothing.
    AKTreeSelModel outside("Outside");
    // A second manager supplies a model that is managed, but not by the one asked. Membership in
    // this very manager is what counts, not whether the pointer leads to a model.
    AKTreeSelModelMgr others;
    AKTreeSelModel* foreign = others.CreateModel("Foreign");
    EXPECT_FALSE(models.RenameModel(nullptr, "X"));
    EXPECT_FALSE(models.RenameModel(&outside, "X"));
    EXPECT_FALSE(models.RenameModel(foreign, "X"));
    EXPECT_EQ(outside.GetModelName().StdString(), "Outside");
    EXPECT_EQ(foreign->GetModelName().StdString(), "Foreign");
    EXPECT_EQ(models.GetChangeStamp(), stamp + 1);
}

// --- The list ---

TEST_F(TreeSelModelTest, TheListKeepsItsOrderAndTheStampMovesWithEveryChange)
{
    AKTreeSelModelMgr models;
    EXPECT_EQ(models.GetChangeStamp(), kAKNullStampVers);
    EXPECT_TRUE(models.GetModelIDs().IsEmpty());
    // Emptying an empty list changes nothing, so the answer is false and the stamp keeps its null
    // value.
    EXPECT_FALSE(models.RemoveAllModels());
    EXPECT_EQ(models.GetChangeStamp(), kAKNullStampVers);

    AKTreeSelModel* a = models.CreateModel("A");
    AKTreeSelModel* b = models.CreateModel("B");
    AKTreeSelModel* c = models.CreateModel("C");
    EXPECT_TRUE(a->IsEmpty());
    EXPECT_TRUE(a->IsDictionaryForm());
    // Each creation moves the stamp by one, hence three steps for A, B and C.
    EXPECT_EQ(models.GetChangeStamp(), kAKNullStampVers + 3);
    EXPECT_EQ(IDsOf(models), (std::vector<AKModelID>{a->GetModelID(), b->GetModelID(), c->GetModelID()}));

    // The ID is saved before the removal, since b is not to be used afterwards.
    AKModelID removedID = b->GetModelID();
    EXPECT_TRUE(models.RemoveModel(b));
    EXPECT_EQ(models.GetChangeStamp(), kAKNullStampVers + 4);
    EXPECT_EQ(NamesOf(models), (std::vector<std::string>{"A", "C"}));
    // The remaining IDs close up in their old order, and the lookup of C has to survive the shift
    // in its position.
    EXPECT_EQ(IDsOf(models), (std::vector<AKModelID>{a->GetModelID(), c->GetModelID()}));
    EXPECT_EQ(models.GetModelByID(removedID), nullptr);
    EXPECT_EQ(models.GetModelByID(c->GetModelID()), c);
    EXPECT_EQ(models.GetModelByID(kAKNullModelID), nullptr);

    AKTreeSelModel outside("Outside");
    EXPECT_FALSE(models.RemoveModel(nullptr));
    EXPECT_FALSE(models.RemoveModel(&outside));
    EXPECT_EQ(models.GetChangeStamp(), kAKNullStampVers + 4);

    AKModelID firstID = a->GetModelID();
    EXPECT_TRUE(models.RemoveAllModels());
    EXPECT_EQ(models.CountModels(), 0u);
    EXPECT_TRUE(models.GetModelIDs().IsEmpty());
    EXPECT_EQ(models.GetModelByID(firstID), nullptr);
    // Removing two models at once counts as a single change: the stamp goes from 4 to 5 steps
    // above null.
    EXPECT_EQ(models.GetChangeStamp(), kAKNullStampVers + 5);
}

TEST_F(TreeSelModelTest, AnIDBeyond9999TurnsDirectAccessOffForGoodAndLookUpsStillAnswer)
{
    ExpectInFreshProcess([] {
        AKTreeSelModelMgr models;
        AKTreeSelModel* early = models.CreateModel("Early");
        AKTreeSelModel* removed = models.CreateModel("Removed");
        AKModelID removedID = removed->GetModelID();
        // The removed model leaves a gap among the low IDs. The lookup of its ID must fail both
        // while direct access is on and after the manager has changed to the other way of finding
        // models.
        models.RemoveModel(removed);
        bool ok = models.IsDirectAccessOn();
        // Use up the IDs below the table's end.
        while (AKTreeSelModel("probe").GetModelID() < 9999) {
        }
        // The loop above ends when a probe has received 9999, so this model gets 10000, the first
        // ID beyond the range of direct access.
        AKTreeSelModel* late = models.CreateModel("Late");
        ok = ok && late->GetModelID() == 10000 && !models.IsDirectAccessOn();
        // With direct access off, models from before and after the change must both be found,
        // while the removed ID and the null ID must still find nothing.
        ok = ok && models.GetModelByID(early->GetModelID()) == early && models.GetModelByID(10000) == late &&
             models.GetModelByID(removedID) == nullptr && models.GetModelByID(kAKNullModelID) == nullptr;
        models.RemoveAllModels();
        AKTreeSelModel* after = models.CreateModel("After");
        // Emptying the list does not turn direct access back on: the new model has ID 10001 and is
        // found without it.
        ok = ok && !models.IsDirectAccessOn() && models.GetModelByID(after->GetModelID()) == after;
        if (!ok)
            std::fprintf(stderr, "direct access did not switch off cleanly\n");
        return ok;
    });
}

// --- Models made from objects ---

TEST_F(TreeSelModelTest, AModelFromObjectsHoldsTheirCopyAndAFailedCopyLeavesNoModel)
{
    AKTree& tree = NewDocument();
    AKTreeSelModelMgr models;

    AKTreeSelModel* single = models.CreateModelWithObject(&tree, ItemNode(tree, 4)->GetObject(), "Single");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetObjectCount(), 1u);
    EXPECT_EQ(single->GetClasses(), (AKClassArray{TestItem::_Class()}));
    EXPECT_FALSE(single->GetDictionary().IsEmpty());

    // Several objects are normalised: the item inside F goes with F.
    ATObjectArray<AKObject> objects;
    // The objects are pushed with item 6 before folder F, yet the class list below starts with the
    // folder, so it does not follow the order of pushing.
    objects.Push(ItemNode(tree, 6)->GetObject());
    objects.Push(ItemNode(tree, 2)->GetObject());
    objects.Push(FolderNode(tree, "F")->GetObject());
    AKTreeSelModel* several = models.CreateModelWithObjects(&tree, objects, "Several");
    ASSERT_NE(several, nullptr);
    EXPECT_EQ(several->GetObjectCount(), 2u);
    EXPECT_EQ(several->GetClasses(), (AKClassArray{TestFolder::_Class(), TestItem::_Class()}));
    // A folder and an item share no closer class than TestBaseObject.
    EXPECT_EQ(several->GetCommonBaseClass(), TestBaseObject::_Class());

    unsigned int count = models.CountModels();
    unsigned int stamp = models.GetChangeStamp();
    // This object is in no tree, so there is no node to copy it from.
    TestItem detached;
    EXPECT_EQ(models.CreateModelWithObject(&tree, nullptr, "None"), nullptr);
    EXPECT_EQ(models.CreateModelWithObject(nullptr, ItemNode(tree, 4)->GetObject(), "None"), nullptr);
    EXPECT_EQ(models.CreateModelWithObjects(&tree, ATObjectArray<AKObject>(), "None"), nullptr);
    // A null object, a null tree and an empty array are refused without moving the stamp. It is
    // compared before the detached object is tried; for that case the test fixes only the count
    // and the names.
    EXPECT_EQ(models.GetChangeStamp(), stamp);
    EXPECT_EQ(models.CreateModelWithObject(&tree, &detached, "Detached"), nullptr);
    EXPECT_EQ(models.CountModels(), count);
    EXPECT_EQ(NamesOf(models), (std::vector<std::string>{"Single", "Several"}));
}

// --- Dictionary form ---

TEST_F(TreeSelModelTest, AModelWritesItsSixKeysOnlyWhenItHoldsObjects)
{
    AKTree& tree = NewDocument();
    AKTreeSelModelMgr models;
    AKDictionary dictionary;
    // The stale key shows that writing empties the dictionary first, even when the model then has
    // nothing to write.
    dictionary.SetValue("Stale", AKValueSetasSInt(1));

    EXPECT_EQ(models.CreateModel("Empty")->WriteToDictionary(&dictionary), 0);
    EXPECT_TRUE(dictionary.IsEmpty());

    AKTreeSelModel* single = models.CreateModelWithObject(&tree, ItemNode(tree, 4)->GetObject(), "Single");
    // A fixed date gives the comparison below a known value.
    single->SetModelDate(1234);
    EXPECT_EQ(single->WriteToDictionary(&dictionary), 0);
    EXPECT_EQ(dictionary.Count(), 6u);
    EXPECT_EQ(StringAt(dictionary, "ModelName"), "Single");
    EXPECT_EQ(AKValueGetasUInt(At(dictionary, "ModelDate"), false), 1234u);
    // ClassSup names the common base class and Classes names each class. With a single object the
    // two are equal; the pair further down tells them apart.
    EXPECT_EQ(StringAt(dictionary, "ClassSup"), "tstItem");
    EXPECT_EQ(StringAt(dictionary, "Classes"), "tstItem");
    EXPECT_EQ(AKValueGetasUInt(At(dictionary, "ObjCount"), false), 1u);
    EXPECT_EQ(AKValueGetasAKDictionary(At(dictionary, "Objects")), single->GetDictionary());

    ATObjectArray<AKObject> objects;
    objects.Push(FolderNode(tree, "G")->GetObject());
    objects.Push(ItemNode(tree, 6)->GetObject());
    EXPECT_EQ(models.CreateModelWithObjects(&tree, objects, "Pair")->WriteToDictionary(&dictionary), 0);
    // Class names are joined with a semicolon and a blank, and none follows the last name.
    EXPECT_EQ(StringAt(dictionary, "Classes"), "tstFold; tstItem");
    EXPECT_EQ(StringAt(dictionary, "ClassSup"), "tstBase");

    // A copy emptied behind the summary's back writes nothing either.
    single->GetDictionary().Clear();
    // The summary still counts one object at this point, so writing has to look at the copy as
    // well and not at the count alone.
    EXPECT_EQ(single->WriteToDictionary(&dictionary), 0);
    EXPECT_TRUE(dictionary.IsEmpty());
}

TEST_F(TreeSelModelTest, SetupReadsTheSixKeysAndMissingOnesLeaveEmptyFields)
{
    AKTreeSelModel model("Before");
    // The ID belongs to the model and not to the file, so it must be the same after each setup
    // below.
    AKModelID modelID = model.GetModelID();
    // Two objects at the top: item 7 and folder H. Item 8 goes with H and is not counted, which
    // matches the count of 2 given below.
    AKDictionary objects = DicoTree({DicoItem(7), DicoNamedFolder("H", {DicoItem(8)})});

    // The class list ends with a semicolon here, and that must not produce a third, empty class.
    EXPECT_EQ(model.SetupFromDictionary(ModelDico("Pair", 99, "tstBase", "tstItem; tstFold;", 2, objects)), 0);
    EXPECT_EQ(model.GetModelID(), modelID);
    EXPECT_EQ(model.GetModelName().StdString(), "Pair");
    EXPECT_EQ(model.GetModelDate(), 99u);
    EXPECT_EQ(model.GetObjectCount(), 2u);
    EXPECT_EQ(model.GetClasses(), (AKClassArray{TestItem::_Class(), TestFolder::_Class()}));
    EXPECT_EQ(model.GetCommonBaseClass(), TestBaseObject::_Class());
    EXPECT_EQ(model.GetDictionary(), objects);

    // An empty dictionary is no error. Each field it does not supply is reset, so nothing of
    // "Pair" remains except the model's ID.
    EXPECT_EQ(model.SetupFromDictionary(kAKNullDictionary), 0);
    EXPECT_EQ(model.GetModelID(), modelID);
    EXPECT_TRUE(model.GetModelName().IsEmpty());
    EXPECT_EQ(model.GetModelDate(), 0u);
    EXPECT_TRUE(model.IsEmpty());
    EXPECT_TRUE(model.GetClasses().IsEmpty());
    EXPECT_EQ(model.GetCommonBaseClass(), nullptr);
    EXPECT_TRUE(model.GetDictionary().IsEmpty());
}

TEST_F(TreeSelModelTest, ReadingReplacesEveryModelAndANonDictionaryEntryGivesAnEmptyModel)
{
    AKTreeSelModelMgr models;
    models.CreateModel("Old");
    AKDictionary file =
        ModelsFile({AKValueSetasAKDictionary(ModelDico("A", 5, "tstItem", "tstItem", 1, DicoTree({DicoItem(3)}))),
                    AKValueSetasSInt(12), AKValueSetasAKDictionary(kAKNullDictionary)});
    // The entry that is a number is not skipped: it becomes an empty model in second place, so
    // positions in the list match positions in the file.
    EXPECT_EQ(models.ReadFromDictionary(file), 0);
    EXPECT_EQ(NamesOf(models), (std::vector<std::string>{"A", "", ""}));
    EXPECT_EQ(models.GetModels()[0]->GetObjectCount(), 1u);
    EXPECT_TRUE(models.GetModels()[1]->IsEmpty());
    EXPECT_TRUE(models.GetModels()[2]->IsEmpty());

    AKDictionary written;
    EXPECT_EQ(models.WriteToDictionary(&written), 0);
    AKValueArray const& entries = AKValueGetasAKValueArray(At(written, "Models"));
    // Three models were read, but the two empty ones write nothing and get no entry, so a list can
    // become shorter when it is saved and loaded again.
    ASSERT_EQ(entries.Count(), 1u);
    EXPECT_EQ(StringAt(AKValueGetasAKDictionary(entries[0]), "ModelName"), "A");

    // A dictionary without the Models key is a valid file with no models, so it empties the list
    // instead of leaving it alone.
    EXPECT_EQ(models.ReadFromDictionary(kAKNullDictionary), 0);
    EXPECT_EQ(models.CountModels(), 0u);
}

// --- The custom players file ---

TEST_F(TreeSelModelTest, TheFileHasExactlyTheKeysAndLayoutOfTheCustomPlayersFile)
{
    AKTree& tree = NewDocument();
    AKTreeSelModelMgr models;
    // This model stands first in the list but holds no objects, so it must not appear in the text
    // below.
    models.CreateModel("Empty");
    // The outer blanks go when the name is set; the ampersand and angle brackets stay in the name
    // and are escaped only in the file.
    AKTreeSelModel* model = models.CreateModelWithObject(&tree, ItemNode(tree, 4)->GetObject(), "  Solo & <Co> ");
    model->SetModelDate(1700000000);

    // The whole text is compared, so any change in indentation, key names or order fails here.
    // Keys appear in byte order: ClassSup comes before Classes because a capital S sorts before a
    // small e, and ObjCount before Objects for the same kind of reason.
    EXPECT_EQ(models.SaveToXmlFile(AKFilePath(TempPath("models.plist"))), 0);
    EXPECT_EQ(ReadText(TempPath("models.plist")), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                                  "<plist version=\"1.0\">\n"
                                                  "    <dict>\n"
                                                  "        <key>Models</key>\n"
                                                  "        <array>\n"
                                                  "            <dict>\n"
                                                  "                <key>ClassSup</key>\n"
                                                  "                <string>tstItem</string>\n"
                                                  "                <key>Classes</key>\n"
                                                  "                <string>tstItem</string>\n"
                                                  "                <key>ModelDate</key>\n"
                                                  "                <integer>1700000000</integer>\n"
                                                  "                <key>ModelName</key>\n"
                                                  "                <string>Solo &amp; &lt;Co&gt;</string>\n"
                                                  "                <key>ObjCount</key>\n"
                                                  "                <integer>1</integer>\n"
                                                  "                <key>Objects</key>\n"
                                                  "                <dict>\n"
                                                  "                    <key>Subs</key>\n"
                                                  "                    <array>\n"
                                                  "                        <dict>\n"
                                                  "                            <key>Class</key>\n"
                                                  "                            <string>tstItem</string>\n"
                                                  "                            <key>Name</key>\n"
                                                  "                            <string></string>\n"
                                                  "                            <key>Value</key>\n"
                                                  "                            <integer>4</integer>\n"
                                                  "                        </dict>\n"
                                                  "                    </array>\n"
                                                  "                </dict>\n"
                                                  "            </dict>\n"
                                                  "        </array>\n"
                                                  "    </dict>\n"
                                                  "</plist>\n");
}

TEST_F(TreeSelModelTest, AFileOfEmptyModelsHasNoModelsKeyAndLoadsNoModel)
{
    AKTreeSelModelMgr models;
    models.CreateModel("Empty");
    EXPECT_EQ(models.SaveToXmlFile(AKFilePath(TempPath("empty.plist"))), 0);
    EXPECT_EQ(ReadText(TempPath("empty.plist")), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                                 "<plist version=\"1.0\">\n"
                                                 "    <dict />\n"
                                                 "</plist>\n");

    // Loading into the same manager also shows that the model "Empty" is replaced by nothing.
    EXPECT_EQ(models.LoadFromXmlFile(AKFilePath(TempPath("empty.plist"))), 0);
    EXPECT_EQ(models.CountModels(), 0u);
}

TEST_F(TreeSelModelTest, SavedModelsLoadBackWithNewIDsAndTheirCopiesInsertAsBefore)
{
    AKTree& tree = NewDocument();
    AKTreeSelModelMgr models;
    models.CreateModelWithObject(&tree, FolderNode(tree, "F")->GetObject(), "Folder")->SetModelDate(10);
    ATObjectArray<AKObject> objects;
    objects.Push(ItemNode(tree, 4)->GetObject());
    objects.Push(ItemNode(tree, 6)->GetObject());
    models.CreateModelWithObjects(&tree, objects, "Items")->SetModelDate(20);
    AKFilePath path(TempPath("round.plist"));
    ASSERT_EQ(models.SaveToXmlFile(path), 0);

    // A second manager keeps the originals available for comparison; its own model has to
    // disappear on loading.
    AKTreeSelModelMgr loaded;
    loaded.CreateModel("Replaced");
    LogCapture log;
    ASSERT_EQ(loaded.LoadFromXmlFile(path), 0);
    EXPECT_TRUE(log.Lines().empty());  // a file written here needs no mending
    ASSERT_EQ(NamesOf(loaded), (std::vector<std::string>{"Folder", "Items"}));
    for (unsigned int i = 0; i < 2; ++i) {
        AKTreeSelModel const* before = models.GetModels()[i];
        AKTreeSelModel const* after = loaded.GetModels()[i];
        // Index 1 is the newer of the two originals, so an ID above it is above both.
        EXPECT_GT(after->GetModelID(), models.GetModels()[1]->GetModelID());
        EXPECT_EQ(after->GetModelDate(), before->GetModelDate());
        EXPECT_EQ(after->GetObjectCount(), before->GetObjectCount());
        EXPECT_EQ(after->GetClasses(), before->GetClasses());
        EXPECT_EQ(after->GetCommonBaseClass(), before->GetCommonBaseClass());
        EXPECT_EQ(after->GetDictionary(), before->GetDictionary());
    }

    // Creating players from a loaded model: the copies land in the tree.
    AKTreeSel out;
    ASSERT_EQ(
        tree.ReadAndLinkTreeSelFromCache(&out, *loaded.GetModels()[1], FolderNode(tree, "G"), kAKLinkModeLastChildren),
        0);
    // Model 1 holds items 4 and 6. They go after 5 in G, in the order they had in the tree.
    EXPECT_EQ(Shape(tree), "F[1,2,3],4,G[5,4,6],6");
    ASSERT_EQ(
        tree.ReadAndLinkTreeSelFromCache(&out, *loaded.GetModels()[0], tree.GetRootNode(), kAKLinkModeLastChildren), 0);
    // The copied folder brings its three children along and goes after item 6, on top of the
    // change made by the first insertion.
    EXPECT_EQ(Shape(tree), "F[1,2,3],4,G[5,4,6],6,F[1,2,3]");
}

TEST_F(TreeSelModelTest, AFileThatCannotBeReadKeepsTheModels)
{
    AKTreeSelModelMgr models;
    models.CreateModel("Kept");
    unsigned int stamp = models.GetChangeStamp();
    // The first file stops before its dict is closed and cannot be parsed. The second is
    // well-formed but holds an array where the dictionary should be, hence the different error
    // code.
    WriteText(TempPath("bad.plist"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\">\n<dict>\n");
    WriteText(TempPath("nodict.plist"), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\">\n"
                                        "<array />\n</plist>\n");

    LogCapture log;
    EXPECT_EQ(models.LoadFromXmlFile(AKFilePath(TempPath("bad.plist"))), kAKErrorDictionaryXmlCantRead);
    EXPECT_EQ(models.LoadFromXmlFile(AKFilePath(TempPath("nodict.plist"))), kAKErrorDictionaryXmlBadStructure);
    // For a missing file only a negative status is expected, not a particular one.
    EXPECT_LT(models.LoadFromXmlFile(AKFilePath(TempPath("missing.plist"))), 0);
    EXPECT_EQ(NamesOf(models), (std::vector<std::string>{"Kept"}));
    // The stamp is unchanged, so a load may not touch the list until the file has been read
    // successfully.
    EXPECT_EQ(models.GetChangeStamp(), stamp);
    EXPECT_NE(LineWith(log.Lines(), "Can't read the Xml-file"), "");
}

TEST_F(TreeSelModelTest, TheDefaultFileLivesInTheSettingsFolderAndAMissingOneIsNoError)
{
    AKTree& tree = NewDocument();
    AKTreeSelModelMgr& models = AKTreeSelModelMgr::sShared;
    EXPECT_EQ(AKTreeSelModelMgr::GetDefaultXmlFilePath(), AKFilePath(DefaultFile()));

    models.CreateModel("Kept");
    // This differs from LoadFromXmlFile, where a missing file is an error. Here the status is 0
    // and the models in memory stay.
    EXPECT_EQ(models.LoadFromDefaultXmlFile(), 0);
    EXPECT_EQ(NamesOf(models), (std::vector<std::string>{"Kept"}));

    models.CreateModelWithObject(&tree, ItemNode(tree, 5)->GetObject(), "Five");
    ASSERT_EQ(models.SaveToDefaultXmlFile(), 0);
    ASSERT_TRUE(AKFileUtils::FileExists(AKFilePath(DefaultFile())));
    models.RemoveAllModels();
    EXPECT_EQ(models.LoadFromDefaultXmlFile(), 0);
    // "Kept" held no objects and was therefore not written, so only "Five" comes back.
    EXPECT_EQ(NamesOf(models), (std::vector<std::string>{"Five"}));

    // Saving replaces the file; a settings folder that is missing fails.
    models.RemoveAllModels();
    // Saving an empty list still writes a file, and without the Models key. Otherwise the old
    // models would return with the next load.
    ASSERT_EQ(models.SaveToDefaultXmlFile(), 0);
    EXPECT_EQ(ReadText(DefaultFile()).find("Models"), std::string::npos);
    // Saving does not create the missing folder; it answers with a negative status.
    TreeTestServices().SetSettingsFolder(AKFilePath(fTempDir + "/missing/"));
    LogCapture log;
    EXPECT_LT(models.SaveToDefaultXmlFile(), 0);
}

TEST_F(TreeSelModelTest, ADamagedDefaultFileIsSetAsideAndNeverWrittenOver)
{
    AKTree& tree = NewDocument();
    AKTreeSelModelMgr& models = AKTreeSelModelMgr::sShared;
    // The array, dict and plist are all left open, so the text cannot be parsed.
    std::string const damaged = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Models</key><array>";
    std::string const aside = DefaultFile() + ".bad";
    // Notices are shared by the process. Taking them here discards older ones, so the count of 1
    // below belongs to this test.
    AKUserNotices::sShared.Take();

    // Set aside at once, said once; the list saved afterwards goes beside it.
    WriteText(DefaultFile(), damaged);
    {
        LogCapture log;
        EXPECT_NE(models.LoadFromDefaultXmlFile(), 0);
    }
    EXPECT_FALSE(AKFileUtils::FileExists(AKFilePath(DefaultFile())));
    EXPECT_EQ(ReadText(aside), damaged);
    // Take also empties the list, and the check near the end relies on that to see that no further
    // notice was added.
    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 1u);
    EXPECT_NE(notices[0].StdString().find("The custom players file could not be read (Error -"), std::string::npos)
        << notices[0].StdString();
    EXPECT_NE(notices[0].StdString().find(aside), std::string::npos) << notices[0].StdString();
    models.CreateModelWithObject(&tree, ItemNode(tree, 5)->GetObject(), "Five");
    // The default name is free again after the damaged file was moved, so this save goes through
    // and leaves the copy set aside as it was.
    ASSERT_EQ(models.SaveToDefaultXmlFile(), 0);
    EXPECT_EQ(ReadText(aside), damaged);
    EXPECT_NE(ReadText(DefaultFile()).find("Five"), std::string::npos);

    // A file that cannot even be set aside (a folder holds its new name)
    // stays as it is: saving over it is refused.
    std::filesystem::remove(aside);
    // The file set aside earlier had to go first, since a folder cannot be made under a name that
    // a file holds. A file cannot be renamed onto a folder, and the "keep" folder inside means
    // this one is not empty either.
    std::filesystem::create_directories(aside + "/keep");
    WriteText(DefaultFile(), damaged);
    LogCapture log;
    EXPECT_NE(models.LoadFromDefaultXmlFile(), 0);
    // The failed load left the damaged file under the default name. Writing now would destroy the
    // only copy of the user's models, so the save answers with an error and the bytes stay.
    EXPECT_EQ(models.SaveToDefaultXmlFile(), kAKErrorFileCantWrite);
    EXPECT_EQ(ReadText(DefaultFile()), damaged);
    // Nothing was set aside this time, so no notice is added.
    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());

    // Gone, it no longer holds the saving back.
    std::filesystem::remove(DefaultFile());
    // The blocking folder has content, so it needs remove_all.
    std::filesystem::remove_all(aside);
    EXPECT_EQ(models.LoadFromDefaultXmlFile(), 0);
    EXPECT_EQ(models.SaveToDefaultXmlFile(), 0);
}

TEST_F(TreeSelModelTest, WithoutASettingsFolderTheDefaultFileIsNeitherReadNorWritten)
{
    AKTree& tree = NewDocument();
    AKTreeSelModelMgr& models = AKTreeSelModelMgr::sShared;
    // The model holds an object, so a save that did go through would leave something to find.
    models.CreateModelWithObject(&tree, ItemNode(tree, 4)->GetObject(), "Four");
    // A file of that name in the current folder must not be taken for it.
    std::string inCurrentFolder = kAKTreeSelModelsFileName;
    // A file already in the current folder would make the check inside the loop meaningless, so
    // the test stops here if there is one.
    ASSERT_FALSE(std::filesystem::exists(inCurrentFolder));

    // No engine, an engine without the folder, and one that answers a bare name.
    TreeTestServices().SetSettingsFolder(AKFilePath());
    BareNameServices bareName;
    // The casts give the three entries one common pointer type, without which the list could not
    // be deduced. The order is no engine, an engine with an empty folder path, and one whose path
    // lacks a folder.
    for (AKEngineServices const* services :
         {static_cast<AKEngineServices const*>(nullptr), static_cast<AKEngineServices const*>(&TreeTestServices()),
          static_cast<AKEngineServices const*>(&bareName)}) {
        AKEngineServices::Install(services);
        EXPECT_TRUE(AKTreeSelModelMgr::GetDefaultXmlFilePath().IsEmpty());
        // Having no settings folder is a normal state: saving answers 0 and writes nothing, and
        // loading answers 0 and keeps the list.
        EXPECT_EQ(models.SaveToDefaultXmlFile(), 0);
        EXPECT_FALSE(std::filesystem::exists(inCurrentFolder));
        EXPECT_EQ(models.LoadFromDefaultXmlFile(), 0);
        EXPECT_EQ(NamesOf(models), (std::vector<std::string>{"Four"}));
    }
}

// --- Models read from an edited file ---

// The summary keys are the user's to edit: the summary that decides where a
// copy may go is taken from the objects themselves.
TEST_F(TreeSelModelTest, ASummaryThatDoesNotDescribeTheObjectsIsTakenFromThem)
{
    AKTree& tree = NewDocument();
    AKNode* folderF = FolderNode(tree, "F");  // takes items only
    // Each row pairs a false summary with the one the objects really give. In the second row one
    // object is claimed, but item 7 and folder H are there, so the result is 2, both classes and
    // their common base. In the fourth the count is right, but a class may be listed only once.
    struct Case {
        char const* name;
        char const* classSup;
        char const* classes;
        unsigned int count;
        AKDictionary objects;
        unsigned int realCount;
        AKClassArray realClasses;
        AKClass const* realBase;
    } cases[] = {
        {"a folder said to be an item",
         "tstItem",
         "tstItem",
         1,
         DicoTree({DicoNamedFolder("H", {DicoItem(9)})}),
         1,
         {TestFolder::_Class()},
         TestFolder::_Class()},
        {"one object more than counted",
         "tstItem",
         "tstItem",
         1,
         DicoTree({DicoItem(7), DicoNamedFolder("H", {})}),
         2,
         {TestItem::_Class(), TestFolder::_Class()},
         TestBaseObject::_Class()},
        {"a base class that is no base",
         "tstFold",
         "tstItem",
         1,
         DicoTree({DicoItem(7)}),
         1,
         {TestItem::_Class()},
         TestItem::_Class()},
        {"a class listed once per object",
         "tstItem",
         "tstItem; tstItem",
         2,
         DicoTree({DicoItem(7), DicoItem(8)}),
         2,
         {TestItem::_Class()},
         TestItem::_Class()},
        {"counted objects that are not there", "tstItem", "tstItem", 1, kAKNullDictionary, 0, {}, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AKTreeSelModel model("");
        LogCapture log;
        // A wrong summary is mended and logged, not refused: the status is 0 and the objects
        // themselves are kept unchanged.
        EXPECT_EQ(model.SetupFromDictionary(ModelDico("Edited", 1, c.classSup, c.classes, c.count, c.objects)), 0);
        EXPECT_EQ(model.GetObjectCount(), c.realCount);
        EXPECT_EQ(model.GetClasses(), c.realClasses);
        EXPECT_EQ(model.GetCommonBaseClass(), c.realBase);
        EXPECT_EQ(model.GetDictionary(), c.objects);
        EXPECT_NE(LineWith(log.Lines(), "The model \"Edited\" does not describe its objects"), "");
    }

    // What the check gives is what insertion then expects.
    AKTreeSelModel model("");
    ASSERT_EQ(model.SetupFromDictionary(
                  ModelDico("Edited", 1, "tstItem", "tstItem", 1, DicoTree({DicoNamedFolder("H", {DicoItem(9)})}))),
              0);
    // The keys claimed an item, which F would take. The object is a folder, so F refuses it and
    // the root accepts it.
    EXPECT_FALSE(model.CanLink(folderF, kAKLinkModeLastChildren));
    EXPECT_TRUE(model.CanLink(tree.GetRootNode(), kAKLinkModeLastChildren));
    EXPECT_TRUE(model.HasOneNodeOfClass(TestFolder::_Class()));
    AKDictionary rewritten;
    // Writing uses the corrected summary, so the wrong keys do not go back into a file.
    model.WriteToDictionary(&rewritten);
    EXPECT_EQ(StringAt(rewritten, "Classes"), "tstFold");
    EXPECT_EQ(StringAt(rewritten, "ClassSup"), "tstFold");
}

// Even a summary that lies past the load check is no way into a parent that
// refuses the objects: insertion checks the nodes it actually reads.
TEST_F(TreeSelModelTest, ObjectsWhoseRealClassIsRefusedAreNotInsertedWhateverTheSummarySays)
{
    AKTree& tree = NewDocument();
    AKTreeSelModel model("");
    ASSERT_EQ(model.SetupFromDictionary(
                  ModelDico("Edited", 1, "tstItem", "tstItem", 1, DicoTree({DicoNamedFolder("H", {DicoItem(9)})}))),
              0);
    // Setup has already corrected the summary to a folder. Setting it by hand afterwards puts the
    // false claim back, past the check made on loading.
    model.SetSummary(1, AKClassArray{TestItem::_Class()}, TestItem::_Class());
    AKNode* folderF = FolderNode(tree, "F");
    // CanLink goes by the summary and says yes. This must hold, or the insertion below could be
    // refused before any node is read and the test would prove nothing.
    ASSERT_TRUE(model.CanLink(folderF, kAKLinkModeLastChildren));
    TreeSnapshot before = SnapshotOf(tree);
    // The copy contains item 9, so a TestItem left over from the refused attempt would raise this
    // count even if the tree looked untouched.
    int liveItems = TestItem::LiveCount();
    AKTreeSel out;

    EXPECT_EQ(tree.ReadAndLinkTreeSelFromCache(&out, model, folderF, kAKLinkModeLastChildren),
              kAKErrorTreeHandlerIncompatibleLink);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(SnapshotOf(tree), before);
    EXPECT_EQ(TestItem::LiveCount(), liveItems);

    // The same model can still be inserted where folders are allowed: the refusal concerned the
    // target and did not use up the copy.
    EXPECT_EQ(tree.ReadAndLinkTreeSelFromCache(&out, model, tree.GetRootNode(), kAKLinkModeLastChildren), 0);
    EXPECT_EQ(Shape(tree), "F[1,2,3],4,G[5],6,H[9]");
}

TEST_F(TreeSelModelTest, AModelNamingANodeIDTwiceIsRefusedAndTheOthersLoad)
{
    AKTree& tree = NewDocument();
    // The second argument of DicoItem is an explicit node ID. The rows repeat one between
    // siblings, between parent and child, and under two different parents, so the check has to
    // cover the whole copy and not one level at a time.
    struct Case {
        char const* name;
        AKDictionary objects;
        long long duplicate;
    } cases[] = {
        {"two top nodes", DicoTree({DicoItem(7, 50), DicoItem(8, 50)}), 50},
        {"a child and its parent", DicoTree({DicoNamedFolder("H", {DicoItem(7, 60)}, 60)}), 60},
        {"children of two parents",
         DicoTree({DicoNamedFolder("H", {DicoItem(7, 70)}), DicoNamedFolder("I", {DicoItem(8, 70)})}), 70},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AKTreeSelModel model("");
        LogCapture log;
        EXPECT_EQ(model.SetupFromDictionary(ModelDico("Twice", 3, "tstItem", "tstItem", 1, c.objects)),
                  kAKErrorTreeNodeBadID);
        // The name and date are still read when the objects are refused, so the model can be
        // recognised in the list and in the log line.
        EXPECT_EQ(model.GetModelName().StdString(), "Twice");
        EXPECT_EQ(model.GetModelDate(), 3u);
        EXPECT_TRUE(model.IsEmpty());
        EXPECT_TRUE(model.GetDictionary().IsEmpty());
        EXPECT_EQ(LineWith(log.Lines(), "Twice"),
                  "# Quorvex Error -694 (kAKErrorTreeNodeBadID): The model \"Twice\" holds the node ID " +
                      std::to_string(c.duplicate) + " twice: its objects are refused.\n");
        AKTreeSel out;
        // A refused model is simply empty, and inserting it gives the same error as an empty
        // selection.
        EXPECT_EQ(tree.ReadAndLinkTreeSelFromCache(&out, model, tree.GetRootNode(), kAKLinkModeLastChildren),
                  kAKErrorTreeHandlerEmptyTreeSel);
    }

    // Distinct explicit IDs are fine, and a bad model does not stop the file.
    AKTreeSelModelMgr models;
    LogCapture log;
    // The status is 0 although one model was refused. That model keeps its place in the list as an
    // empty one, and the next is read as usual.
    EXPECT_EQ(models.ReadFromDictionary(
                  ModelsFile({AKValueSetasAKDictionary(ModelDico("Twice", 3, "tstItem", "tstItem", 2,
                                                                 DicoTree({DicoItem(7, 50), DicoItem(8, 50)}))),
                              AKValueSetasAKDictionary(ModelDico("Fine", 4, "tstItem", "tstItem", 2,
                                                                 DicoTree({DicoItem(7, 50), DicoItem(8, 51)})))})),
              0);
    ASSERT_EQ(NamesOf(models), (std::vector<std::string>{"Twice", "Fine"}));
    EXPECT_TRUE(models.GetModels()[0]->IsEmpty());
    EXPECT_EQ(models.GetModels()[1]->GetObjectCount(), 2u);
    // The only line is the one about the repeated ID. The summary of "Fine" matches its two items,
    // so it needs no mending and logs nothing.
    EXPECT_EQ(log.Lines().size(), 1u);
    AKTreeSel out;
    EXPECT_EQ(
        tree.ReadAndLinkTreeSelFromCache(&out, *models.GetModels()[1], FolderNode(tree, "G"), kAKLinkModeLastChildren),
        0);
    EXPECT_EQ(Shape(tree), "F[1,2,3],4,G[5,7,8],6");
}

// --- Log lines ---

TEST_F(TreeSelModelTest, LogInfoWritesTheManagerAndEveryModelLineByLine)
{
    AKTree& tree = NewDocument();
    AKTreeSelModelMgr models;
    AKTreeSelModel* empty = models.CreateModel("Empty");
    // Fixed dates keep the expected lines the same on each run.
    empty->SetModelDate(5);
    AKTreeSelModel* four = models.CreateModelWithObject(&tree, ItemNode(tree, 4)->GetObject(), "Four");
    four->SetModelDate(1700000000);

    LogCapture log;
    models.LogInfo();
    // A ruled line is 82 signs between two plus signs, 84 characters before the line end.
    std::string equals = "+" + std::string(82, '=') + "+\n";
    std::string dashes = "+" + std::string(82, '-') + "+\n";
    char emptyID[32];
    char fourID[32];
    // The IDs depend on how many models this process made earlier, so the expected lines are
    // formatted from the real ones. At most ten digits fit easily into the 32 bytes.
    std::snprintf(emptyID, sizeof(emptyID), "| ID:    %03u\n", empty->GetModelID());
    std::snprintf(fourID, sizeof(fourID), "| ID:    %03u\n", four->GetModelID());
    // An equals rule stands above and below the heading, a dashed rule follows each model, and a
    // blank line ends the output. Types are shown by a display name, "Item" and not "tstItem", and
    // a model without objects shows empty brackets.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               equals, "| Model-Manager has 2 Model(s)\n", equals, emptyID, "| Name:  \"Empty\"\n",
                               "| Date:  5\n", "| Type:  []\n", "| Count: 0\n", dashes, fourID, "| Name:  \"Four\"\n",
                               "| Date:  1700000000\n", "| Type:  [Item]\n", "| Count: 1\n", dashes, "\n"}));
}

}  // namespace
