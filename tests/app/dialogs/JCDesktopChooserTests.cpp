// The desktop's chooser as the program drives it: the arguments it is given
// (no separator a name can hold, no overwrite question of its own, the start
// and the filter as bytes and patterns) and its answer read by bytes.

#include "app/dialogs/JCDesktopChooser.h"

#include "foundation/files/AKFileSystemText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Outcome = JCDesktopChooser::Outcome;

std::vector<std::string> Paths(AKFilePathArray const& paths)
{
    std::vector<std::string> texts;
    for (unsigned int i = 0; i < paths.Count(); ++i)
        texts.push_back(AKSystemTextFromEnginePathText(paths[i].String()));
    return texts;
}

bool Has(std::vector<std::string> const& args, std::string const& arg)
{
    return std::find(args.begin(), args.end(), arg) != args.end();
}

TEST(JCDesktopChooser, AnswersAreReadByBytes)
{
    std::string const sep = JCDesktopChooser::kSeparator;
    struct Case {
        std::string output;
        int status;
        bool folders;
        Outcome outcome;
        std::vector<std::string> paths;
    };
    Case const cases[] = {
        {"/a/b:c.wav\n", 0, false, Outcome::kChosen, {"/a/b:c.wav"}},
        {"/a/x y.wav" + sep + "/a/z:1.wav\n", 0, false, Outcome::kChosen, {"/a/x y.wav", "/a/z:1.wav"}},
        // A name ending with a new line, then another path.
        {"/a/n\n" + sep + "/a/m\n", 0, false, Outcome::kChosen, {"/a/n\n", "/a/m"}},
        {"/a/d:e\n", 0, true, Outcome::kChosen, {"/a/d:e/"}},
        {"/\n", 0, true, Outcome::kChosen, {"/"}},
        // What it prints for a name that is not UTF-8, alone or among others.
        {"(null)\n", 0, false, Outcome::kNameNotText, {}},
        {"/a/b.wav" + sep + "(null)\n", 0, false, Outcome::kNameNotText, {}},
        {"", 1, false, Outcome::kCancelled, {}},
        {"", 5, false, Outcome::kCancelled, {}},
        {"\n", 0, false, Outcome::kCancelled, {}},
        {"", 255, false, Outcome::kFailed, {}},
        {"", 127 + 128, false, Outcome::kFailed, {}},
    };
    for (Case const& c : cases) {
        AKFilePathArray chosen;
        chosen.Push(AKFilePath("/left/over"));
        EXPECT_EQ(JCDesktopChooser::ReadAnswer(c.output, c.status, c.folders, &chosen), c.outcome)
            << "\"" << c.output << "\" " << c.status;
        EXPECT_EQ(Paths(chosen), c.paths) << "\"" << c.output << "\"";
    }
    // A path read by its bytes keeps a Latin-1 byte (a chooser that would
    // hand one over).
    AKFilePathArray chosen;
    ASSERT_EQ(JCDesktopChooser::ReadAnswer("/a/caf\xE9.wav\n", 0, false, &chosen), Outcome::kChosen);
    EXPECT_EQ(Paths(chosen), std::vector<std::string>{"/a/caf\xE9.wav"});
}

TEST(JCDesktopChooser, ArgumentsAskNoQuestionAndSplitOnNoName)
{
    JCDesktopChooser::Request request;
    request.title = "Save Document";
    request.mode = JCRawBrowseMode::kSaveFile;
    request.start = AKFilePath(AKEnginePathTextFromSystemText("/f:g/caf\xE9.qvd"));
    request.types = {"qvd"};
    request.parent = 77;
    std::vector<std::string> args = JCDesktopChooser::Arguments(request);
    EXPECT_TRUE(Has(args, "--file-selection"));
    EXPECT_TRUE(Has(args, "--save"));
    EXPECT_TRUE(Has(args, "--modal"));
    EXPECT_TRUE(Has(args, "--attach=77"));
    EXPECT_TRUE(Has(args, "--title=Save Document"));
    EXPECT_TRUE(Has(args, "--filename=/f:g/caf\xE9.qvd"));
    EXPECT_TRUE(Has(args, "--file-filter=qvd | *.[qQ][vV][dD]"));
    EXPECT_FALSE(Has(args, "--confirm-overwrite"));
    EXPECT_FALSE(Has(args, "--directory"));

    // Several files: the separator is no name's; a folder's start ends with "/".
    request = {};
    request.mode = JCRawBrowseMode::kChooseFolders;
    request.multiple = true;
    request.start = AKFilePath("/h/i");
    args = JCDesktopChooser::Arguments(request);
    EXPECT_TRUE(Has(args, "--directory"));
    EXPECT_TRUE(Has(args, "--multiple"));
    EXPECT_TRUE(Has(args, std::string("--separator=") + JCDesktopChooser::kSeparator));
    EXPECT_TRUE(Has(args, "--filename=/h/i/"));
    EXPECT_FALSE(Has(args, "--save"));
    EXPECT_EQ(std::count_if(args.begin(), args.end(), [](std::string const& a) { return a.rfind("--attach", 0) == 0; }),
              0);

    request.mode = JCRawBrowseMode::kSaveFolder;
    args = JCDesktopChooser::Arguments(request);
    EXPECT_TRUE(Has(args, "--directory"));
    EXPECT_TRUE(Has(args, "--save"));
    EXPECT_FALSE(Has(args, "--multiple"));
}

}  // namespace
