#pragma once

// The recovery copy an earlier version of the program kept beside a file with
// several names while it copied a save into it: named after the name the save
// used (".orvel-recovery-<name>", or "#" and the name's hash where that is too
// long), holding that save's content whole, with no record of the content it
// was copied over. It lay there exactly while that save may have left the
// file partly written, and that version completed the file from it at the
// next open. Without a record, the copy is taken to be made for the file only
// while the file has not been written since that copy could have been copied
// into it; a file changed since by another writer is never overwritten by it.
//
// Who writes: as for the copies of this version (AKFileReplacement.h), only
// the holder of the file's lock: an open that completes the file from the
// copy, or a save of the name that ends and removes it.

#include <sys/stat.h>

#include <string>

// What a file holds against an earlier version's copy.
enum class AKEarlierSaveCopyFit {
    // The copy's content whole: nothing is left to complete.
    Whole,
    // Not written since the copy could have been copied into it (untouched,
    // or the copy's bytes up to where a copy cut short stopped): the copy
    // completes it.
    MadeFor,
    // Written since by something else.
    Other,
};

// The system path of the earlier version's copy of the file `name` in the
// folder (a system path), given the hashed form of the name; empty for none.
// A copy of this version of another file, whose name happens to read the
// same, is not one.
std::string AKEarlierSaveCopyFind(std::string const& folderPath, std::string const& name,
                                  std::string const& hashedName);

// Compares the open file `target` with the open copy.
AKEarlierSaveCopyFit AKEarlierSaveCopyCheck(int target, int copy);
