/*
 * Runs zenity as a child process and turns what it prints into engine file paths. Run finds the
 * program, has Arguments turn the request into a command line, waits for the child under
 * JCModalChildProcess and hands its output and exit status to ReadAnswer. The separator given to
 * zenity in Arguments is the one ReadAnswer splits at, so the two must change together. No state
 * is kept between runs, and *chosen is filled only when the outcome is kChosen.
 */
#include "app/dialogs/JCDesktopChooser.h"

#include "app/dialogs/JCModalChildProcess.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/system/AKLog.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ListsFolders(JCRawBrowseMode mode)
{
    return mode == JCRawBrowseMode::kChooseFolders || mode == JCRawBrowseMode::kSaveFolder;
}

// A pattern that matches the extension in any ASCII case: "wav" gives
// "*.[wW][aA][vV]" (the desktop's filters tell case apart).
std::string AnyCasePattern(juce::String const& type)
{
    // For "mp3" the result is "*.[mM][pP][3]". The casts to unsigned char are needed because
    // tolower and toupper are undefined for negative char values.
    std::string pattern = "*.";
    for (char const c : type.toStdString()) {
        char const lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        char const upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (lower == upper) {
            // "[", "]", "*" and "?" match only themselves in brackets.
            pattern += std::string("[") + c + "]";
        } else {
            pattern += std::string("[") + lower + upper + "]";
        }
    }
    return pattern;
}

}  // namespace

std::string JCDesktopChooser::FindProgram()
{
    char const* const path = std::getenv("PATH");
    juce::StringArray folders;
    folders.addTokens(path != nullptr ? path : "", ":", "");
    for (juce::String const& folder : folders) {
        // Empty and relative PATH entries are passed over, so the result is a full path that does
        // not depend on the current folder.
        if (!folder.startsWithChar('/'))
            continue;
        std::string const program = folder.toStdString() + "/zenity";
        struct stat info {};
        // A folder can pass the X_OK test too, so the regular file test has to stand beside it;
        // stat follows links, so a link to the program is accepted.
        if (stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(program.c_str(), X_OK) == 0)
            return program;
    }
    return {};
}

std::vector<std::string> JCDesktopChooser::Arguments(Request const& request)
{
    std::vector<std::string> args = {"--file-selection", "--modal", "--title=" + request.title.toStdString()};
    if (request.parent != 0)
        args.push_back("--attach=" + std::to_string(request.parent));
    bool const folders = ListsFolders(request.mode);
    if (folders)
        args.emplace_back("--directory");
    if (request.mode == JCRawBrowseMode::kSaveFile || request.mode == JCRawBrowseMode::kSaveFolder)
        args.emplace_back("--save");
    if (request.multiple &&
        (request.mode == JCRawBrowseMode::kOpenFiles || request.mode == JCRawBrowseMode::kChooseFolders)) {
        args.emplace_back("--multiple");
        args.push_back(std::string("--separator=") + kSeparator);
    }
    if (request.start.IsAbsolute()) {
        // A folder given with its last "/" is shown; a file's folder is
        // shown with its name.
        AKFilePath start(request.start);
        if (folders)
            start.ForceDirectorySyntax();
        args.push_back("--filename=" + AKSystemTextFromEnginePathText(start.String()));
    }
    if (!folders && !request.types.isEmpty()) {
        // The label comes before the bar and the patterns after it, parted by blanks: "wav" and
        // "aif" give "wav, aif | *.[wW][aA][vV] *.[aA][iI][fF]".
        std::string filter = request.types.joinIntoString(", ").toStdString() + " |";
        for (juce::String const& type : request.types)
            filter += " " + AnyCasePattern(type);
        args.push_back("--file-filter=" + filter);
    }
    return args;
}

JCDesktopChooser::Outcome JCDesktopChooser::ReadAnswer(std::string const& output, int exitStatus, bool folders,
                                                       AKFilePathArray* chosen)
{
    chosen->Clear();
    // 1: Cancel or the window closed; 5: a time-out.
    if (exitStatus == 1 || exitStatus == 5)
        return Outcome::kCancelled;
    if (exitStatus != 0)
        return Outcome::kFailed;
    // The answer ends with one new line, which a name may hold too.
    std::string text = output;
    // Just one new line is taken off: a name that itself ends in one prints two, and the first
    // belongs to it.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (text.empty())
        return Outcome::kCancelled;
    std::string const separator = kSeparator;
    // Paths gather in a local array, so an answer with one unusable name leaves *chosen empty
    // instead of half filled.
    AKFilePathArray paths;
    for (std::size_t start = 0;;) {
        // The separator's slashes come before the next path's own: "/a/x\n///a/y" splits at the
        // new line and two slashes into "/a/x" and "/a/y".
        std::size_t const end = text.find(separator, start);
        std::string const piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A name it could not make text of comes as "(null)".
        if (piece.empty() || piece[0] != '/')
            return Outcome::kNameNotText;
        AKFilePath path(AKEnginePathTextFromSystemText(piece));
        if (folders)
            path.ForceDirectorySyntax();
        paths.Push(path);
        if (end == std::string::npos)
            break;
        start = end + separator.size();
    }
    *chosen = paths;
    return Outcome::kChosen;
}

JCDesktopChooser::Outcome JCDesktopChooser::Run(Request const& request, AKFilePathArray* chosen)
{
    chosen->Clear();
    std::string const program = FindProgram();
    std::string output;
    int status = -1;
    // With no program the run counts as not started, which takes the same logged kFailed path as a
    // child that could not be run.
    JCModalChildProcess::End const end = program.empty()
                                             ? JCModalChildProcess::End::kNotStarted
                                             : JCModalChildProcess::Run(program, Arguments(request), &output, &status);
    // The program quits: nothing was chosen.
    if (end == JCModalChildProcess::End::kLoopQuit)
        return Outcome::kCancelled;
    if (end != JCModalChildProcess::End::kEnded) {
        AKLogError(-1, "The desktop's file chooser could not be run");
        return Outcome::kFailed;
    }
    return ReadAnswer(output, status, ListsFolders(request.mode), chosen);
}
