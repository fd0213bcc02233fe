#pragma once

// What the program's own browser does with a text typed in its name field,
// or with a row taken: one rule for Return, the action button and a double
// click, in every mode. It asks the disk nothing itself (the caller says
// what lies at a path), so that a table can hold it whole:
//   open files    a folder is gone into, a file opened, anything else refused;
//   choose folders a folder in the one shown is chosen, a path typed to
//                 another folder gone into first; nothing typed chooses the
//                 folder shown;
//   save a file   a folder is gone into; a name (or a full path) in a folder
//                 that is there is saved as, a name ending with "/" refused;
//   save a folder like choose folders, and a folder not there yet in one
//                 that is there is saved as.
// "~" and "~/..." start at the home folder; other relative texts at the
// folder shown.

#include <juce_core/juce_core.h>

#include <functional>

#include "app/dialogs/JCRawBrowseMode.h"
#include "foundation/files/AKFilePath.h"

struct JCTypedMeaning {
    enum class Action { kGoInto, kSaveAs, kOpen, kRefuse };
    // What lies at a path on the disk.
    enum class Kind { kNothing, kFile, kFolder };
    using KindOf = std::function<Kind(AKFilePath const&)>;

    Action action = Action::kRefuse;
    // The folder gone into (directory syntax), the file opened or saved as,
    // the folder chosen or saved into.
    AKFilePath path;

    // The meaning of a text typed with the folder shown.
    static JCTypedMeaning OfText(JCRawBrowseMode mode, juce::String const& typed, AKFilePath const& shown,
                                 AKFilePath const& home, KindOf const& kindOf);
    // The meaning of a path named otherwise (a row taken): as a path typed
    // to it.
    static JCTypedMeaning OfPath(JCRawBrowseMode mode, AKFilePath const& named, AKFilePath const& shown,
                                 KindOf const& kindOf);
    // The path a typed text names, whether or not it exists; false for an
    // empty text.
    static bool Named(juce::String const& typed, AKFilePath const& shown, AKFilePath const& home, AKFilePath* path);
    // What lies at the path on this machine's disk.
    static Kind KindOnDisk(AKFilePath const& path);
};
