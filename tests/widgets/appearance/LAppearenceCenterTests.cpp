// The appearance centre: styles with their bases, named paths and images
// made once per renderer and shared, the off-screen twins, the halo, the
// clients and the reloading update.

#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKUserNotices.h"
#include "foundation/values/AKDictionary.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/cairo/AGPicture.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPicture.h"
#include "graphics/images/AGImage.h"
#include "graphics/paths/AGPathGeneric.h"
#include "widgets/appearance/LAppearRecords.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/appearance/LAppearenceClient.h"

#include "tests/graphics/support/AGImageFixtures.h"
#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedResources.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The resources folder of this program: copies of the fixtures, which the
// reload test rewrites, and a small image.
std::string gResources;

// The stream buffer is copied whole, so blanks and line ends survive; the reload test depends on
// this when it searches the text for exact runs of spaces. A path that can't be opened gives an
// empty string, not an error.
std::string ReadText(std::string const& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a centre made on the next line reads the full text. An existing file is truncated
// first. A failed write is not reported here.
void WriteText(std::string const& path, std::string const& text) { std::ofstream(path) << text; }

// GoogleTest runs SetUp once before the first test and TearDown once after the last, so all tests
// of the program share one folder. A test that rewrites a file in it has to call Restore before it
// ends, or the tests after it read the changed file.
class ResourcesFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/orvel-appearance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        gResources = pattern;
        // setenv copies the string, so the local array may go out of scope afterwards. The last
        // argument replaces a value already set in the environment, which keeps the tests on this
        // folder.
        setenv("ORVEL_RESOURCES_DIR", pattern, 1);
        Restore();
    }
    void TearDown() override { std::system(("rm -rf '" + gResources + "'").c_str()); }

    // Static, so that a test can call it without the environment object. It overwrites the three
    // files by name and leaves anything else in the folder alone.
    static void Restore()
    {
        std::string const data = TestDataFolder() + "/widgets/appearance/";
        for (char const* name : {"Appearence.plist", "PathResources.txt"})
            WriteText(gResources + "/" + name, ReadText(data + name));
        // The size, 3 wide and 2 high, is what the picture tests expect; the reload test swaps in
        // 5 by 4 to tell the new image from this one. A failed assertion here leaves Restore but
        // doesn't stop the test that called it.
        ASSERT_TRUE(WriteFixturePNG(gResources + "/Dot.png", MakeFixtureImage(3, 2)));
    }
};

::testing::Environment* const gResourcesFolder = ::testing::AddGlobalTestEnvironment(new ResourcesFolder);

// Looks for the text anywhere in a line, so callers needn't spell out a prefix or the line end
// that captured lines carry.
bool Logged(LogCapture const& log, std::string const& text)
{
    for (std::string const& line : log.Lines()) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// The body goes between the dict tags as it stands, without escaping, so it must consist of
// complete key and value pairs in valid XML.
std::string PlistOf(std::string const& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

std::string Style(char const* name, std::string const& keys)
{
    return std::string("<key>") + name + "</key><dict>" + keys + "</dict>\n";
}
// An empty argument still writes the key, with an empty string as its value; the EmptyBase style
// needs exactly that, as opposed to a style with no base key.
std::string Base(char const* base) { return std::string("<key>BaseStyle</key><string>") + base + "</string>"; }
// std::to_string prints six decimals, so 1.5 becomes 1.500000. The values used here are exact in
// binary, and therefore compare equal to Real() of the same number after parsing.
std::string RealKey(char const* key, double value)
{
    return std::string("<key>") + key + "</key><real>" + std::to_string(value) + "</real>";
}

AKValue Real(double x)
{
    AKValue v;
    v.SetasFloat(x);
    return v;
}

// --- Styles ---

TEST(LAppearenceCenterTest, BaseStylesFillInTheKeysAStyleLeavesOut)
{
    // Each style covers one way a base can be found, missing, of the wrong type or circular. In
    // the chain, ChainA has BorderSize 1.5 itself, takes ContentInset 4.0 from ChainB, which hides
    // the 8.0 of ChainC, and gets NormalSize 2.0 from ChainC, two steps away.
    std::string const styles =
        // A chain: the nearer style wins.
        Style("ChainA", Base("ChainB") + RealKey("BorderSize", 1.5)) +
        Style("ChainB", Base("ChainC") + RealKey("BorderSize", 2.5) + RealKey("ContentInset", 4.0)) +
        Style("ChainC", RealKey("BorderSize", 0.5) + RealKey("ContentInset", 8.0) + RealKey("NormalSize", 2.0)) +
        Style("Self", Base("Self") + RealKey("BorderSize", 2.0)) +
        Style("MutualA", Base("MutualB") + RealKey("BorderSize", 1.0)) +
        Style("MutualB", Base("MutualA") + RealKey("ContentInset", 3.0)) +
        Style("Orphan", Base("Nowhere") + RealKey("BorderSize", 2.0)) +
        Style("EmptyBase", Base("") + RealKey("BorderSize", 2.0)) +
        Style("NumericBase", "<key>BaseStyle</key><integer>3</integer>" + RealKey("BorderSize", 2.0)) +
        // A loop that does not pass through the style being resolved.
        Style("Loop", Base("LoopB") + RealKey("BorderSize", 1.0)) +
        Style("LoopB", Base("LoopC") + RealKey("ContentInset", 1.0)) +
        Style("LoopC", Base("LoopB") + RealKey("NormalSize", 1.0)) +
        // Only top-level keys merge; a nested dictionary is taken whole.
        Style("Nested", Base("NestedBase") + "<key>Meter</key><dict>" + RealKey("Peak", 1.0) + "</dict>") +
        Style("NestedBase", "<key>Meter</key><dict>" + RealKey("Floor", 2.0) + "</dict>" + RealKey("BorderSize", 3.0)) +
        "<key>NotAStyle</key><string>text</string>\n" +
        Style("BaseIsNoStyle", Base("NotAStyle") + RealKey("BorderSize", 2.0));

    LAppearenceCenter center;
    ASSERT_EQ(center.LoadSettingsFromPListText(AKString(PlistOf(styles))), 0);

    struct Case {
        char const* style;
        std::vector<std::pair<char const*, AKValue>> keys;
    };
    // Equality is checked on typed values, so the number must be an integer here, as in the
    // property list, and not a real.
    AKValue three;
    three.SetasInteger(3);
    // The Meter expected for Nested holds Peak alone. Had nested dictionaries been merged, Floor
    // from NestedBase would be in it too.
    AKDictionary peak;
    peak.SetValue("Peak", Real(1.0));
    AKValue nested;
    nested.SetasAKDictionary(peak);
    // These are the complete resolved dictionaries, not just the keys of interest. A base name
    // that is a string is gone after resolving, even where it leads nowhere, while the integer in
    // NumericBase stays as an ordinary key. Loops end with each member's keys taken once: MutualA
    // keeps its BorderSize 1.0 and gains ContentInset 3.0 from MutualB.
    Case const cases[] = {
        {"ChainA", {{"BorderSize", Real(1.5)}, {"ContentInset", Real(4.0)}, {"NormalSize", Real(2.0)}}},
        {"ChainB", {{"BorderSize", Real(2.5)}, {"ContentInset", Real(4.0)}, {"NormalSize", Real(2.0)}}},
        {"Self", {{"BorderSize", Real(2.0)}}},
        {"MutualA", {{"BorderSize", Real(1.0)}, {"ContentInset", Real(3.0)}}},
        {"MutualB", {{"BorderSize", Real(1.0)}, {"ContentInset", Real(3.0)}}},
        {"Orphan", {{"BorderSize", Real(2.0)}}},
        {"EmptyBase", {{"BorderSize", Real(2.0)}}},
        {"NumericBase", {{"BaseStyle", three}, {"BorderSize", Real(2.0)}}},
        {"Loop", {{"BorderSize", Real(1.0)}, {"ContentInset", Real(1.0)}, {"NormalSize", Real(1.0)}}},
        {"Nested", {{"Meter", nested}, {"BorderSize", Real(3.0)}}},
        {"NotAStyle", {}},
        {"BaseIsNoStyle", {{"BorderSize", Real(2.0)}}},
    };
    for (Case const& c : cases) {
        AKDictionary expected;
        for (auto const& [key, value] : c.keys)
            expected.SetValue(key, value);
        // Whole dictionaries are compared, so a surplus key fails as surely as a missing one. The
        // second argument picks the resolved styles over the raw ones.
        EXPECT_EQ(center.GetAppearenceFromStyle(AKString(c.style), true), expected) << c.style;
    }
    // Resolving must neither drop nor add an entry, whatever became of its base, so both sets stay
    // equal in size.
    EXPECT_EQ(center.GetResolvedStyles().Count(), center.GetRawStyles().Count());

    // The raw styles keep their bases; unknown styles read as empty.
    EXPECT_EQ(center.GetAppearenceFromStyle(AKString("ChainA"), false).Count(), 2u);
    EXPECT_TRUE(center.GetAppearenceFromStyle(AKString("Unknown"), true).IsEmpty());
    // ChainA does have a BorderSize, so a lookup that split the name at the dot would find a value
    // here.
    EXPECT_TRUE(center.GetAppearenceFromStyle(AKString("ChainA.BorderSize"), true).IsEmpty())
        << "style names are no key paths";
}

TEST(LAppearenceCenterTest, AFailedLoadLeavesNoStyles)
{
    LAppearenceCenter center;
    // Starts from loaded styles, so that finding none later proves the failure removed them.
    ASSERT_EQ(center.LoadSettingsFromPListResource(), 0);
    ASSERT_FALSE(center.GetResolvedStyles().IsEmpty());

    struct Case {
        char const* what;
        std::string text;
    };
    // The texts fail at different stages: parsing, the root element, the version and the end of
    // the input. In the last one the XML header with its line end takes 39 characters and the
    // opening plist tag 21, so cutting at 60 leaves a plist that is opened and holds nothing.
    Case const cases[] = {
        {"not XML", "this is no property list"},
        {"no plist root", "<?xml version=\"1.0\"?>\n<dict><key>A</key><dict/></dict>\n"},
        {"bad version", "<?xml version=\"1.0\"?>\n<plist version=\"7\"><dict/></plist>\n"},
        {"cut short", PlistOf("<key>A</key><dict>").substr(0, 60)},
    };
    for (Case const& c : cases) {
        // Fills the centre again before each case; otherwise the emptiness checked below could be
        // left over from the case before.
        ASSERT_EQ(center.LoadSettingsFromPListResource(), 0);
        // Made after the good load, so the lines it holds come from the failing one.
        LogCapture log;
        EXPECT_NE(center.LoadSettingsFromPListText(AKString(c.text)), 0) << c.what;
        EXPECT_TRUE(center.GetRawStyles().IsEmpty()) << c.what;
        EXPECT_TRUE(center.GetResolvedStyles().IsEmpty()) << c.what;
        EXPECT_FALSE(log.Lines().empty()) << c.what << ": the reader says why";
    }

    ASSERT_EQ(center.LoadSettingsFromPListResource(), 0);
    LogCapture log;
    // A file that can't be read has to clear the styles just as a damaged text does; the load two
    // lines up gives it something to clear.
    EXPECT_NE(center.LoadSettingsFromPListFile(AKFilePath((gResources + "/Missing.plist").c_str())), 0);
    EXPECT_TRUE(center.GetResolvedStyles().IsEmpty());
    EXPECT_TRUE(center.GetRawStyles().IsEmpty());
}

TEST(LAppearenceCenterTest, DamagedShippedStylesAreLoggedWithTheirPathAndToldOnce)
{
    std::string const path = gResources + "/Appearence.plist";
    // Both dict elements are left open, so the file exists and can be read but doesn't parse.
    WriteText(path, "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>A</key><dict>");
    // Notices are shared by the whole program. Taking them here discards what is already waiting,
    // so the count below covers this test alone.
    AKUserNotices::sShared.Take();
    // Two centres play the part of two renderers reading the same damaged file. The log must name
    // the file on both runs, whereas the user notice is expected from the first and not repeated
    // by the second.
    for (int run = 0; run < 2; ++run) {
        LAppearenceCenter center;
        LogCapture log;
        EXPECT_NE(center.LoadSettingsFromPListResource(), 0);
        EXPECT_TRUE(center.GetResolvedStyles().IsEmpty());
        EXPECT_TRUE(Logged(log, "\"" + path + "\"")) << "the reader names the file";
    }
    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 1u) << "once a run, whichever renderer read them";
    EXPECT_NE(notices[0].StdString().find("appearance styles could not be read (Error -"), std::string::npos)
        << notices[0].StdString();
    // The path is expected in quotes on a line of its own, after the colon that ends the message.
    EXPECT_NE(notices[0].StdString().find(":\n\"" + path + "\"\n"), std::string::npos) << notices[0].StdString();
    // Puts the good file back for the tests that follow; the load below shows that an earlier
    // failure doesn't hinder a later success.
    ResourcesFolder::Restore();
    LAppearenceCenter center;
    EXPECT_EQ(center.LoadSettingsFromPListResource(), 0);
}

// --- Paths and pictures ---

TEST(LAppearenceCenterTest, PathsAreFiledByNameTheLaterOfTwoWinning)
{
    LAppearenceCenter center;
    ASSERT_EQ(center.LoadGraphicPathsFromTextResource(), 0);
    EXPECT_EQ(center.GetGenericPathCount(), 2u);
    ASSERT_NE(center.GetGenericPath(AKString("Mark.path")), nullptr);
    // The suffix belongs to the name under which a path is filed, so the bare name finds nothing.
    EXPECT_EQ(center.GetGenericPath(AKString("Mark")), nullptr);

    // Two blocks of the same name enclose one with an unknown element, which shows that a bad
    // block doesn't stop the reader from reaching the one after it.
    std::string const twice = "static const AGPathElementInt kPathExtdesc_Twice[] = {\n"
                              "{ kAGPathMove, 0, 0 },\n{ kAGPathLine, 1, 1 },\n};\n"
                              "static const AGPathElementInt kPathExtdesc_Bad[] = {\n"
                              "{ kAGPathWobble, 0, 0 },\n};\n"
                              "static const AGPathElementInt kPathExtdesc_Twice[] = {\n"
                              "{ kAGPathMove, 0, 0 },\n{ kAGPathLine, 7, 9 },\n};\n";
    // The result isn't checked, since the text is partly bad; what counts is which paths are filed
    // afterwards.
    center.LoadGraphicPathsFromText(AKString(twice));
    EXPECT_EQ(center.GetGenericPathCount(), 1u) << "the earlier paths are gone, the bad block dropped";
    ASSERT_NE(center.GetGenericPath(AKString("Twice.path")), nullptr);
    // The corner at 7, 9 comes from the second block. The first would have given a box of 1 by 1.
    EXPECT_EQ(center.GetGenericPath(AKString("Twice.path"))->GetBoundingBox(), (AGRect{0, 0, 7, 9}));

    LogCapture log;
    EXPECT_NE(center.LoadGraphicPathsFromTextFile(AKFilePath((gResources + "/Missing.txt").c_str())), 0);
    // A failed file load empties the store as well, so Twice.path is gone and no earlier set
    // remains in use.
    EXPECT_EQ(center.GetGenericPathCount(), 0u);
}

TEST(LAppearenceCenterTest, APathIsMadeOncePerRendererAndShared)
{
    // The path calls below generate GL lists, which needs a current GL context, so this has to
    // come before them.
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    LAppearenceCenter center;
    center.InitFromResources();
    AKString const mark("Mark.path");

    AGLPath first;
    ASSERT_TRUE(center.GetPathFromResources(mark, &first));
    EXPECT_EQ(first.GetGenericPath().GetName(), mark);
    EXPECT_EQ(first.GetBoundingBox(), (AGRect{0, 0, 10, 10}));
    // The count is the measure of sharing in this test: it rises with each target that takes the
    // path and falls when one lets go.
    EXPECT_EQ(first.GetGLRefCount(), 2) << "the cache and the target";
    // Kept for comparison: an equal list id later on means the path was not converted a second
    // time.
    AGLListID const lists = first.GenerateGLList(kAGLPathListFill);

    // The same name into the same target changes nothing.
    ASSERT_TRUE(center.GetPathFromResources(mark, &first));
    EXPECT_EQ(first.GetGLRefCount(), 2);
    EXPECT_EQ(first.GenerateGLList(kAGLPathListFill), lists);
    // The name alone is compared: a target carrying it is not looked at further.
    AGLPath named;
    AGPathGeneric own;
    own.SetName(mark);
    named.SetGenericPath(own);
    // Success here means that the target already bears the name, not that it has something to
    // draw. A reload therefore can't rely on this call alone to replace a path whose name hasn't
    // changed.
    ASSERT_TRUE(center.GetPathFromResources(mark, &named));
    EXPECT_TRUE(named.IsEmpty());

    // Another target shares the converted path.
    AGLPath second;
    ASSERT_TRUE(center.GetPathFromResources(mark, &second));
    EXPECT_EQ(second.GenerateGLList(kAGLPathListFill), lists);
    // Three holders now: the cache, first and second.
    EXPECT_EQ(first.GetGLRefCount(), 3);
    EXPECT_EQ(center.GetGLCache().GetPathCount(), 1u);

    // Unknown and empty names leave the target empty.
    LogCapture log;
    // The target held Mark.path before this call. A failed lookup clears it instead of leaving the
    // old shape on show, and the miss adds no entry to the cache.
    EXPECT_FALSE(center.GetPathFromResources(AKString("Nothing.path"), &second));
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_TRUE(Logged(log, "Can't find resource \"Nothing.path\""));
    EXPECT_EQ(center.GetGLCache().GetPathCount(), 1u);
    // Drops the line about Nothing.path, so the check below speaks for the empty name alone: it
    // fails without a log line, unlike an unknown one.
    log.Clear();
    EXPECT_FALSE(center.GetPathFromResources(AKString(), &first));
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_TRUE(log.Lines().empty());
}

// The first number is the side of the square. The address of this function together with the
// numbers identifies a shape, so the result must depend on nothing but the numbers.
void BuildTestSquare(AGLPath* path, LAppearShapeValues const& v) { path->AddRect(AGRect{0, 0, v[0], v[0]}, true); }

// Shapes are made once per builder and numbers and shared; past a few
// hundred, those no path shares any more are let go, the shared ones kept.
TEST(LAppearenceCenterTest, SharedShapesAreMadeOnceAndThoseNoLongerSharedAreLetGo)
{
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    LAppearenceCenter center;
    AGLPath kept;
    AGLPath other;
    center.GetSharedShape(&BuildTestSquare, {4}, &kept);
    center.GetSharedShape(&BuildTestSquare, {4}, &other);
    EXPECT_TRUE(kept.SharesGLListWith(other));
    EXPECT_EQ(kept.GetBoundingBox(), (AGRect{0, 0, 4, 4}));
    EXPECT_EQ(center.GetGLCache().GetShapeCount(), 1u);

    // A panel resized through many sizes leaves shapes nobody shares.
    AGLPath resized;
    // The one target moves through 595 sizes, 5 to 599. Each call makes it give up the previous
    // shape, which then has no holder outside the cache. With the square of 4 that would be 596
    // entries if none were let go, against the limit of 300 checked below.
    for (int side = 5; side < 600; ++side)
        center.GetSharedShape(&BuildTestSquare, {double(side)}, &resized);
    EXPECT_LE(center.GetGLCache().GetShapeCount(), 300u);
    // Fetches the first square anew. Had it been let go in the loop, this call would build
    // another, and kept would no longer share its list with it.
    center.GetSharedShape(&BuildTestSquare, {4}, &other);
    EXPECT_TRUE(kept.SharesGLListWith(other)) << "a shared shape stays";
    EXPECT_EQ(resized.GetBoundingBox(), (AGRect{0, 0, 599, 599}));

    // Empties the cache while three paths still hold shapes from it, so the shapes must outlive
    // their cache entries.
    center.ReleaseResources();
    EXPECT_EQ(center.GetGLCache().GetShapeCount(), 0u);
    EXPECT_EQ(kept.GetBoundingBox(), (AGRect{0, 0, 4, 4})) << "the panels keep their paths";
}

TEST(LAppearenceCenterTest, PicturesArePathsOrImagesByTheirSuffix)
{
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    LAppearenceCenter center;
    center.InitFromResources();

    AGLPicture picture;
    ASSERT_TRUE(center.GetPictureFromResources(AKString("Square.path"), &picture));
    EXPECT_EQ(picture.GetKind(), kAGLPictureKindPath);
    EXPECT_EQ(picture.RsrcName(), AKString("Square.path"));

    // The same picture object is used again, so this also shows that it changes from path to image
    // and drops what it held.
    ASSERT_TRUE(center.GetPictureFromResources(AKString("Dot.png"), &picture));
    EXPECT_EQ(picture.GetKind(), kAGLPictureKindImage);
    EXPECT_EQ(picture.GetAsImage()->GetWidth(), 3u);
    EXPECT_EQ(picture.GetAsImage()->GetHeight(), 2u);
    AGLPicture again;
    ASSERT_TRUE(center.GetPictureFromResources(AKString("Dot.png"), &again));
    // Equal texture ids mean that the second request took the image from the cache and didn't
    // upload it again.
    EXPECT_EQ(again.GetAsImage()->GetGLTexID(), picture.GetAsImage()->GetGLTexID()) << "one texture, shared";
    EXPECT_EQ(center.GetGLCache().GetImageCount(), 1u);

    // The suffix is compared case-sensitively: ".PATH" names an image.
    LogCapture log;
    // The kind is settled by the name before the lookup, so the failed call leaves an empty image
    // and not the Dot.png that was there.
    EXPECT_FALSE(center.GetPictureFromResources(AKString("Square.PATH"), &picture));
    EXPECT_EQ(picture.GetKind(), kAGLPictureKindImage);
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_TRUE(Logged(log, "Can't find resource \"Square.PATH\""));
    EXPECT_EQ(center.GetGLCache().GetImageCount(), 1u) << "a missing image is not cached";
}

TEST(LAppearenceCenterTest, OffScreenTwinsConvertPathsAndShareImages)
{
    // No GL context is made in this test: these overloads fill the cairo types and have to work
    // without one.
    LAppearenceCenter center;
    center.InitFromResources();

    AGPath path;
    ASSERT_TRUE(center.GetPathFromResources(AKString("Square.path"), &path));
    EXPECT_FALSE(path.IsEmpty());
    EXPECT_EQ(path.RsrcName(), AKString("Square.path"));

    AGPicture picture;
    ASSERT_TRUE(center.GetPictureFromResources(AKString("Mark.path"), &picture));
    EXPECT_EQ(picture.GetKind(), kAGPictureKindPath);
    // Reuses the picture that held a path, so the kind must change along with the content.
    ASSERT_TRUE(center.GetPictureFromResources(AKString("Dot.png"), &picture));
    EXPECT_EQ(picture.GetKind(), kAGPictureKindImage);
    EXPECT_EQ(picture.GetAsImage()->GetWidth(), 3u);

    LogCapture log;
    EXPECT_FALSE(center.GetPathFromResources(AKString("Nothing.path"), &path));
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_TRUE(Logged(log, "Can't find resource \"Nothing.path\""));
    EXPECT_FALSE(center.GetPathFromResources(AKString(), &path));
}

TEST(LAppearenceCenterTest, TheHaloKeepsThreePointsOnScreen)
{
    LAppearenceCenter const center;
    EXPECT_EQ(center.GetMainBackgroundColor(), AGColor::FromRGBA(60, 60, 110, 255));
    AGColor color;
    // A start value that none of the cases expects, so a width left unwritten would be noticed.
    double width = -1.0;
    center.GetMainBackgroundAureolaColor(&color, &width);
    EXPECT_EQ(color, center.GetMainBackgroundColor());
    EXPECT_EQ(width, 3.0);
    struct Case {
        double scale;
        double width;
    };
    // The width is 3 divided by the scale, so that it measures three points once scaled: 3 / 2.0 =
    // 1.5 and 3 / 0.5 = 6. At 0.01 the division would give 300, yet 0 is expected, as it is for
    // zero and negative scales, where no halo is drawn out.
    Case const cases[] = {{1.0, 3.0}, {2.0, 1.5}, {0.5, 6.0}, {0.01, 0.0}, {0.0, 0.0}, {-2.0, 0.0}};
    for (Case const& c : cases) {
        // Either output may be null when the caller wants just the other; the call after the loop
        // tries it the other way round.
        center.GetMainBackgroundAureolaColor(nullptr, &width, c.scale);
        EXPECT_EQ(width, c.width) << c.scale;
    }
    center.GetMainBackgroundAureolaColor(&color, nullptr, 2.0);
    EXPECT_EQ(color, center.GetMainBackgroundColor());
}

// --- Clients ---

// A styled panel: a button record whose first picture is fetched when told.
class FakeClient : public LPanel, public LAppearenceClient
{
public:
    // Base classes are constructed before members, so the style can't be read until the body runs,
    // when fRecord and fPicture exist. By then a virtual call also reaches the
    // ListenToAppearenceChanged of this class, which is why fTold is 1 right after construction.
    FakeClient(LPanel* parent, char const* style) : LPanel(parent, 0), LAppearenceClient(fRecord, AKString(style))
    {
        UpdatePanelFromAppearence();
    }
    // A panel in no renderer.
    explicit FakeClient(char const* style)
        : LPanel(static_cast<LRenderer*>(nullptr), 0), LAppearenceClient(fRecord, AKString(style))
    {
        UpdatePanelFromAppearence();
    }
    void DrawPanelSelf(AGLContext const&) const override {}
    // Called once the record has been brought up to date, so the picture name used here is the one
    // from the current style.
    void ListenToAppearenceChanged() override
    {
        ++fTold;
        if (gUpdates != nullptr)
            gUpdates->push_back(GetAppearenceStyleName().StdString());
        // Asks for the picture under its name each time it is told. If the name is unchanged the
        // centre leaves fPicture as it is, except during a reload, and that is the difference the
        // reload test looks for.
        if (AppearCenter() != nullptr)
            AppearCenter()->GetPictureFromResources(fRecord.fPictureNames[0], &fPicture);
    }

    LAppearButton fRecord{1};
    AGLPicture fPicture;
    int fTold = 0;
    // Collects the style names in the order the clients are told. It is borrowed from a test's
    // local vector, so it must be null again before that vector goes away.
    static std::vector<std::string>* gUpdates;
};

std::vector<std::string>* FakeClient::gUpdates = nullptr;

TEST(LAppearenceCenterTest, ClientsReadTheirStyleFromTheCentreOfTheirRenderer)
{
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    LFakeServices services;
    LTestRenderer renderer;

    auto* client = new FakeClient(renderer.Main(), "MarkButton");
    EXPECT_EQ(client->GetAppearenceCenter(), &renderer.GetAppearCenter());
    EXPECT_EQ(client->fTold, 1);
    // MarkButton gets this value through its base, so the client evidently reads the resolved
    // styles and not the raw ones.
    EXPECT_EQ(client->fRecord.fBorderSize, 2.0) << "from the base style";
    EXPECT_EQ(client->fRecord.fTextFontName, AKString("Futura"));
    EXPECT_EQ(client->fPicture.RsrcName(), AKString("Mark.path"));

    // Without a renderer nothing is read and the panel is not told.
    FakeClient alone("MarkButton");
    EXPECT_EQ(alone.GetAppearenceCenter(), nullptr);
    EXPECT_EQ(alone.fTold, 0);
    // The value the record is born with, since no style was read into it.
    EXPECT_EQ(alone.fRecord.fBorderSize, 1.0);

    // An unknown style keeps the record as it is; the panel is still told.
    client->SetAppearenceStyleName(AKString("Unknown"), true);
    EXPECT_EQ(client->fTold, 2);
    EXPECT_EQ(client->fRecord.fBorderSize, 2.0);
    // The same name again, or a new one without update, reads nothing.
    client->SetAppearenceStyleName(AKString("Unknown"), true);
    // Changes the name alone; the record and the picture stay those of the old style until the
    // explicit update below.
    client->SetAppearenceStyleName(AKString("DotButton"), false);
    EXPECT_EQ(client->fTold, 2);
    EXPECT_EQ(client->GetAppearenceStyleName(), AKString("DotButton"));
    client->UpdatePanelFromAppearence();
    EXPECT_EQ(client->fPicture.GetKind(), kAGLPictureKindImage);

    // Run-time overrides of one panel, read back.
    client->SetAppearence(AKString("BorderSize"), Real(0.5));
    // Told four times by now: at construction, for Unknown, by the explicit update and for this
    // override.
    EXPECT_EQ(client->fTold, 4);
    EXPECT_EQ(client->fRecord.fBorderSize, 0.5);
    AKDictionary overrides;
    overrides.SetValue("ContentInset", Real(9.0));
    // A dictionary may hold a few keys; those it leaves out stay as they are in the record.
    client->SetAppearence(overrides);
    AKDictionary back;
    // Writes the record back out as a dictionary. It therefore holds the override just made as
    // well as the picture name that came from DotButton.
    client->GetAppearence(&back);
    EXPECT_EQ(back.GetValue("ContentInset"), Real(9.0));
    EXPECT_EQ(back.GetValue("PictureName").GetasAKString()->StdString(), "Dot.png");
}

TEST(LAppearenceCenterTest, EachRendererHasItsOwnCentreAndClearsWithItsBackground)
{
    AGLMesaContext mesa(8, 8);
    ASSERT_TRUE(mesa.IsReady());
    LFakeServices services;
    LTestRenderer first(8, 8);
    LTestRenderer second(8, 8);
    EXPECT_NE(&first.GetAppearCenter(), &second.GetAppearCenter());
    EXPECT_EQ(first.Main()->AppearCenter(), &first.GetAppearCenter());
    EXPECT_FALSE(first.GetAppearCenter().GetResolvedStyles().IsEmpty()) << "loaded at birth";

    AGLPath a;
    AGLPath b;
    ASSERT_TRUE(first.GetAppearCenter().GetPathFromResources(AKString("Mark.path"), &a));
    ASSERT_TRUE(second.GetAppearCenter().GetPathFromResources(AKString("Mark.path"), &b));
    // One entry in each cache: neither renderer found the path in the cache of the other.
    EXPECT_EQ(first.GetAppearCenter().GetGLCache().GetPathCount(), 1u);
    EXPECT_EQ(second.GetAppearCenter().GetGLCache().GetPathCount(), 1u);
    EXPECT_NE(a.GetGLRefCount(), 0);

    first.DrawRenderer(mesa.SharpContext(kAGNullColor));
    // No panel was added to this renderer, so a pixel in the middle of the 8 by 8 surface shows
    // the colour it was cleared with.
    EXPECT_EQ(mesa.Read().At(4, 4), first.GetAppearCenter().GetMainBackgroundColor());
}

TEST(LAppearenceCenterTest, AReloadGivesEveryClientTheNewStylesAndPicturesUnderUnchangedNames)
{
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    LFakeServices services;
    LTestRenderer renderer;
    LAppearenceCenter& center = renderer.GetAppearCenter();
    // A plain panel that is no appearance client, placed above one that is: the update has to go
    // down through it to reach mark.
    auto* group = new LTestPanel(renderer.Main(), AGRect{0, 0, 50, 50});
    auto* mark = new FakeClient(group, "MarkButton");
    auto* dot = new FakeClient(renderer.Main(), "DotButton");
    ASSERT_EQ(mark->fPicture.GetAsPath()->GetBoundingBox(), (AGRect{0, 0, 10, 10}));
    ASSERT_EQ(dot->fPicture.GetAsImage()->GetWidth(), 3u);

    // The files change; the names stay.
    std::string plist = ReadText(gResources + "/Appearence.plist");
    // The pattern is 16 characters long, and replace is given that length. Only the first match
    // changes; it is the BorderSize that both buttons inherit, since both are expected to show 3.0
    // after the reload.
    plist.replace(plist.find("<real>2.0</real>"), 16, "<real>3.0</real>");
    WriteText(gResources + "/Appearence.plist", plist);
    std::string paths = ReadText(gResources + "/PathResources.txt");
    // Moves one x coordinate from 10 to 20 without changing the length of the text, so the box of
    // Mark.path should grow from 10 by 10 to 20 by 10.
    paths.replace(paths.find("10,      0 }"), 12, "20,      0 }");
    WriteText(gResources + "/PathResources.txt", paths);
    ASSERT_TRUE(WriteFixturePNG(gResources + "/Dot.png", MakeFixtureImage(5, 4)));

    // An update without reload keeps what the clients hold; the tree is
    // walked depth first, parent before children, children in their order.
    std::vector<std::string> updates;
    // Set after the clients were built, so the calls made by their constructors aren't in the
    // list.
    FakeClient::gUpdates = &updates;
    // The files on disk have changed already, but without a reload the centre answers from memory:
    // the clients are told again and find 2.0 and the old path.
    center.UpdateAllPanelsFromAppearence(renderer.Main(), false);
    EXPECT_EQ(updates, (std::vector<std::string>{"MarkButton", "DotButton"}));
    EXPECT_EQ(mark->fTold, 2);
    EXPECT_EQ(mark->fRecord.fBorderSize, 2.0);
    EXPECT_EQ(mark->fPicture.GetAsPath()->GetBoundingBox(), (AGRect{0, 0, 10, 10}));

    EXPECT_TRUE(renderer.ReloadAndUpdateAppearence());
    // Detaches the list before the direct update further down and before the vector ends with the
    // test.
    FakeClient::gUpdates = nullptr;
    EXPECT_EQ(mark->fTold, 3);
    EXPECT_EQ(dot->fTold, 3);
    EXPECT_EQ(mark->fRecord.fBorderSize, 3.0);
    EXPECT_EQ(dot->fRecord.fBorderSize, 3.0);
    // The name is still Mark.path, and a plain request would have left the target alone. The
    // reload must therefore make its clients fetch again even where the names match.
    EXPECT_EQ(mark->fPicture.GetAsPath()->GetBoundingBox(), (AGRect{0, 0, 20, 10}));
    EXPECT_EQ(dot->fPicture.GetAsImage()->GetWidth(), 5u);
    EXPECT_EQ(dot->fPicture.GetAsImage()->GetHeight(), 4u);

    // After the update the names are enough again.
    AGLListID const lists = mark->fPicture.GetAsPath()->GenerateGLList(kAGLPathListFill);
    // An ordinary update after the reload: an unchanged list id shows that the path was kept and
    // not fetched afresh.
    mark->UpdatePanelFromAppearence();
    EXPECT_EQ(mark->fPicture.GetAsPath()->GenerateGLList(kAGLPathListFill), lists);
    EXPECT_EQ(mark->fTold, 4);

    // A reload without a tree only reloads.
    ResourcesFolder::Restore();
    // The original files are back on disk at this point, both for this check and for later tests.
    // Without a root panel the centre drops its caches and reads the files, but no client is told,
    // so nothing asks for a path and the cache stays empty.
    center.UpdateAllPanelsFromAppearence(nullptr, true);
    EXPECT_EQ(center.GetGLCache().GetPathCount(), 0u);
    // Back to 2.0 from 3.0, which proves that the styles were read again.
    EXPECT_EQ(center.GetAppearenceFromStyle(AKString("Base"), true).GetValue("BorderSize"), Real(2.0));
    EXPECT_EQ(mark->fTold, 4);
}

TEST(LAppearenceCenterTest, ReleasingEmptiesTheCentreAndTheLogCountsWhatItHolds)
{
    AGLMesaContext mesa(16, 16);
    ASSERT_TRUE(mesa.IsReady());
    LAppearenceCenter center;
    center.InitFromResources();
    AGLPath path;
    ASSERT_TRUE(center.GetPathFromResources(AKString("Mark.path"), &path));

    LogCapture log;
    center.LogInfo();
    std::vector<std::string> const lines = log.Lines();
    ASSERT_GE(lines.size(), 7u);
    // rfind with position 0 tests for a prefix; the number after it is left open.
    EXPECT_EQ(lines[0].rfind("LAppearenceCenter AGImages: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2], "LAppearenceCenter AGLImages: 0\n");
    EXPECT_EQ(lines[4], "LAppearenceCenter AGLPaths: 1\n");
    // The number is the reference count, 2 for the cache and the local path, followed by the name.
    EXPECT_EQ(lines[5], "  2 \"Mark.path\"\n");

    center.ReleaseResources();
    EXPECT_EQ(center.GetGLCache().GetPathCount(), 0u);
    EXPECT_EQ(center.GetGenericPathCount(), 0u);
    EXPECT_TRUE(center.GetResolvedStyles().IsEmpty());
    EXPECT_TRUE(center.GetRawStyles().IsEmpty());
    // Down from 2: the cache gave up its reference, and the path of the caller remains valid.
    EXPECT_EQ(path.GetGLRefCount(), 1) << "the panel keeps its share";
}

}  // namespace
