#pragma once

// The desktop's file chooser (zenity), run by the program itself with
// arguments it writes (no shell, no text parsed but the answer), under
// JCModalChildProcess: the program's windows are blocked while it shows and
// it ends with the program. Its answer is read by bytes: the paths are split
// at a separator no path can hold ("//" cannot appear in the canonical paths
// it gives), so names with ":", blanks or new lines come back whole. It asks
// no overwrite question of its own: the caller asks one about the file it
// will write, extension included. A name that is not UTF-8 text cannot be
// handed over by it (it prints "(null)" for one): that is told apart.
// kdialog is not used: its save dialog asks its own overwrite question about
// the name typed, and names are not handed over by bytes. Message thread
// only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "app/dialogs/JCRawBrowseMode.h"
#include "foundation/files/AKFilePath.h"

class JCDesktopChooser
{
public:
    enum class Outcome { kChosen, kCancelled, kNameNotText, kFailed };

    struct Request {
        JCRawBrowseMode mode = JCRawBrowseMode::kOpenFiles;
        juce::String title;
        // A folder to start in (directory syntax), or a file to start at.
        AKFilePath start;
        // File extensions without dots (ASCII case ignored); empty: any.
        juce::StringArray types;
        bool multiple = false;
        // The X window the chooser is attached to (0: none).
        unsigned long parent = 0;
    };

    // The zenity found on PATH, a full path; empty when there is none.
    static std::string FindProgram();

    // The arguments zenity is given.
    static std::vector<std::string> Arguments(Request const& request);

    // Reads zenity's answer, its standard output and exit status: the paths
    // chosen, folders in directory syntax.
    static Outcome ReadAnswer(std::string const& output, int exitStatus, bool folders, AKFilePathArray* chosen);

    // Runs zenity; the paths chosen in *chosen (folders in directory
    // syntax), emptied but for kChosen.
    static Outcome Run(Request const& request, AKFilePathArray* chosen);

    // Between two paths of an answer.
    static constexpr char kSeparator[] = "\n//";
};
