// Every resource name the program can ask for is shipped and reads: the
// command table's icons, the styles file and every picture its styles name,
// the path text and every path the styles name, the tooltip texts and the
// script prelude, and every resource name written in the program's sources
// (a picture, path or text named in code). The resources folder is copied
// whole beside the program, so what is in it is what ships.

#include "app/shell/CAppSplashScreen.h"
#include "app/shell/CTooltipMgr.h"
#include "control/commands/QVCommands.h"
#include "control/scripts/QVJavaScriptEngine.h"
#include "foundation/files/AKFile.h"
#include "foundation/files/AKFilePath.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "graphics/images/AGImage.h"
#include "widgets/animations/LAnimatorTimed.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/appearance/LAppearenceKeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Repository()
{
    char const* data = std::getenv("ORVEL_TEST_DATA");
    return data != nullptr ? fs::path(data).parent_path().parent_path() : fs::path();
}

class ResourcesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!Repository().empty())
            setenv("ORVEL_RESOURCES_DIR", (Repository() / "resources").c_str(), 1);
        AGGraphicsMgr::Initialize(0x107);
        QVCommands::BuildCommandInfoList();
    }
    void TearDown() override { AGGraphicsMgr::Terminate(); }
};

::testing::Environment* const kResources = ::testing::AddGlobalTestEnvironment(new ResourcesEnvironment());

// Resource names and where each was met.
using Sought = std::map<std::string, std::string>;

void Add(Sought* sought, std::string const& name, std::string const& where)
{
    if (!name.empty())
        sought->emplace(name, where);
}

// Names written in the program's sources: pictures, paths and texts. A
// numbered series ("%02u") stands for each of its frames.
void AddNamesInCode(Sought* sought)
{
    std::regex const literal(R"re("([A-Za-z0-9_%.-]+\.(png|path|txt))")re");
    for (char const* folder :
         {"foundation", "tree", "audio", "engine", "control", "graphics", "widgets", "app", "docview", "insp"}) {
        for (auto const& entry : fs::recursive_directory_iterator(Repository() / folder)) {
            std::string const ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".def")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string const source = text.str();
            std::string const where = fs::relative(entry.path(), Repository()).string();
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
                std::string const name = (*it)[1].str();
                if (name.find("%02u") == std::string::npos) {
                    Add(sought, name, where);
                    continue;
                }
                for (unsigned int frame = 0; frame < kLAnimatorDropAbortFrames; ++frame) {
                    char number[8];
                    std::snprintf(number, sizeof number, "%02u", frame);
                    Add(sought, std::string(name).replace(name.find("%02u"), 4, number), where);
                }
            }
        }
    }
}

bool Readable(std::string const& name, LAppearenceCenter const& center, std::string* why)
{
    if (name.size() > 5 && name.compare(name.size() - 5, 5, kLAppearencePathResourcesExts) == 0) {
        *why = "no such path in the path text";
        return center.GetGenericPath(AKString(name.c_str())) != nullptr;
    }
    fs::path const file = Repository() / "resources" / name;
    if (!fs::is_regular_file(file)) {
        *why = "not shipped";
        return false;
    }
    if (file.extension() == ".png") {
        AGImage image;
        *why = "does not decode";
        return image.SetupFromFile(AKFilePath(file.c_str())) && image.GetWidth() > 0 && image.GetHeight() > 0;
    }
    AKString text;
    *why = "unreadable or empty";
    return AKFileLoadContentToStringFromResources(AKString(name.c_str()), &text) == 0 && !text.IsEmpty();
}

TEST(CAppShippedResources, EveryResourceTheProgramAsksForIsShippedAndReads)
{
    ASSERT_FALSE(Repository().empty()) << "run through ctest, which says where the sources are";

    // The styles file and the path text read, and their contents are known.
    LAppearenceCenter center;
    ASSERT_EQ(center.LoadSettingsFromPListResource(), 0);
    ASSERT_GT(center.GetResolvedStyles().Count(), 0u);
    ASSERT_EQ(center.LoadGraphicPathsFromTextResource(), 0);
    ASSERT_GT(center.GetGenericPathCount(), 0u);

    Sought sought;
    Add(&sought, kLAppearenceSettingsPListFileName, "the styles file");
    Add(&sought, kLAppearencePathResourcesTextFileName, "the path text");
    Add(&sought, kCAppSplashImageFileName, "the splash screen");
    Add(&sought, QVJavaScriptEngine::kPreludeResourceName, "the script prelude");
    for (int id = kQVCommandIDFirst; id <= kQVCommandIDLast; ++id) {
        QVCommandInfo const* command = QVCommands::GetByID(id);
        Add(&sought, command->GetIconFileName().c_str(), "icon of command " + std::to_string(id));
    }
    AKDictionary const& styles = center.GetResolvedStyles();
    for (auto const& entry : styles.Entries()) {
        std::string const style = entry.first.c_str();
        AKDictionary const& look = center.GetAppearenceFromStyle(entry.first, true);
        for (char const* key : {kLAppearKey_PictureName, kLAppearKey_PictureName0, kLAppearKey_PictureName1,
                                kLAppearKey_PictureName2, kLAppearKey_PictureName3, kLAppearKey_PushedMaskPictureName,
                                kLAppearKey_KnobPictureName, kLAppearKey_BackPictureName}) {
            AKValue const& value = look.GetValue(AKString(key));
            if (value.IsAKString())
                Add(&sought, value.GetasAKString()->c_str(), "style " + style + " " + key);
        }
    }
    AddNamesInCode(&sought);
    for (char const* known : {"ButPopupDelete.png", "ButPopupSeqToFit.png", "DrawerHelpShortcuts.png",
                              "IconDropAbort04.png", "PanelOverlay.png", "Tooltips_EN.txt", "KnobRound.path"})
        EXPECT_EQ(sought.count(known), 1u) << known << " is not among the names walked";

    for (auto const& [name, where] : sought) {
        std::string why;
        EXPECT_TRUE(Readable(name, center, &why)) << "\"" << name << "\" (" << where << "): " << why;
    }
}

// The shipped tooltip texts say what their controls do: every ID has a text
// with its references resolved, and the texts that once described another
// gesture or action name the right one.
TEST(CAppShippedResources, TheTooltipTextsNameTheGesturesTheyDescribe)
{
    ASSERT_FALSE(Repository().empty()) << "run through ctest, which says where the sources are";
    ASSERT_EQ(CTooltipMgr::sShared.Initialize(), 0);
    for (unsigned int id = 1; id < 110; ++id) {
        std::string const text = CTooltipMgr::sShared.GetTooltipString(id).StdString();
        EXPECT_FALSE(text.empty()) << "tooltip " << id;
        EXPECT_EQ(text.find('$'), std::string::npos) << "tooltip " << id << ": " << text;
    }
    struct Row {
        unsigned int id;
        char const* says;
        char const* never;
    };
    Row const rows[] = {
        {34, "with Alt all subs follow", "Shift"},  // the pad: Alt drags every sub together
        {101, "one bar per channel", "Click"},      // the level meters take no click
        {88, "tooltips on", "Shows the help"},      // the Show Tooltips button
        {72, "span", "Spreads the speeds"},         // automatic sub speed follows the span
        {76, "phase within the span", "evenly"},    // RePhase re-places the subs by their phases
        {2, "double click", "(Ctrl-.)"},            // panic acts on a double click, Shift-Ctrl-.
        {87, "double click", "(Ctrl-.)"},
        {14, "Drag to move the slate", "alone"},  // only a sequence slate can show alone
        {18, "Ctrl to show this sequence alone", nullptr},
        {33, "Drag to move the slate", "alone"},
        {47, "Time of the player", "Click"},  // the time text takes no click
        {46, "Stops the player", "returns"},
        {10, "while held", nullptr},  // zoom and turn buttons act while held
        {13, "while held", nullptr},
        {79, "Double click", nullptr},  // the drawers' dialog buttons act on a double click
        {82, "Double click", "Searches"},
        {90, "Double click", nullptr},
        {97, "Double click to open the audio setup", nullptr},
        {29, "Alt-drag", "with Alt to copy"},  // the time selection is dragged with Alt, out with Alt-Ctrl
        {29, "Alt-Ctrl-drag it out as a sound file", nullptr},
        // Rewind and forward latch: a click starts them, another stops them.
        {42, "click again to stop", "while pressed"},
        {44, "click again to stop", "while pressed"},
        // A plain drag on a track selects nothing: a double click starts the selection.
        {27, "Double click, then drag, to select", nullptr},
        // The rule bar zooms along its length and fits on a double click; only the wheel scrolls.
        {21, "Drag along it to zoom", "Drag to scroll"},
        {21, "double click to show the whole sequence", "up or down"},
        // The sounds drawer lists every sound of the program, not of one document.
        {78, "Every sound loaded in the program", "of the document"},
    };
    for (Row const& row : rows) {
        std::string text = CTooltipMgr::sShared.GetTooltipString(row.id).StdString();
        for (char& c : text)
            c = c == '\n' ? ' ' : c;
        EXPECT_NE(text.find(row.says), std::string::npos) << "tooltip " << row.id << ": " << text;
        if (row.never != nullptr) {
            EXPECT_EQ(text.find(row.never), std::string::npos) << "tooltip " << row.id << ": " << text;
        }
    }
    CTooltipMgr::sShared.Terminate();
}

}  // namespace
