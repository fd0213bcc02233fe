#pragma once

// The record of a save copying into a file with several names, kept while the
// copy may leave the file torn. It belongs to the file (its inode), not to the
// name the save used: it is an extended attribute of the file, which every
// name reaches, or, where the file system keeps none, a hidden file beside
// the name the save used. It names the recovery copy holding the save's new
// content whole, and describes the content the copy is made over, so that the
// copy is applied only over what that save could have left: the new content
// up to a point and the former content after it, never over content another
// writer put there since.
//
// Who writes the record and the file: only the holder of the file's lock
// (flock on the file itself, taken through any of its names): a save while it
// copies into the file (it settles any earlier record first, then stores its
// own, copies, and forgets it), and an open that completes a copy cut short.
// Nothing else writes a file with several names while a record is stored.

#include <string>
#include <vector>

struct AKSaveRecovery {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    // The content the copy is made over: its size, and the hash of each of
    // its pieces of `piece` bytes.
    unsigned long long formerSize = 0;
    unsigned long long piece = 0;
    std::vector<unsigned long long> formerHashes;
    // The size of the recovery copy, the save's new content.
    unsigned long long newSize = 0;
    // The recovery copy (system path).
    std::string copyPath;
    // Where the record was found: the hidden file beside a name (system
    // path), or empty for the file's attribute.
    std::string besidePath;
};

// What a file holds against a record.
enum class AKSaveRecoveryFit {
    // The new content up to a point, the former content after it: the copy
    // completes it.
    Torn,
    // The new content whole: nothing is left to complete.
    Whole,
    // Anything else: another writer changed it since.
    Other,
};

// Describes the content of the open file `fd` as the content a copy is made
// over. False when it can't be read.
bool AKSaveRecoveryDescribe(int fd, unsigned long long newSize, std::string const& copyPath, AKSaveRecovery* record);

// Stores the record on the file `fd` (its attribute), or where the file
// system keeps none, in the hidden file `besidePath`; synced either way.
bool AKSaveRecoveryStore(int fd, std::string const& besidePath, AKSaveRecovery const& record);

// Whether the file at `path` (system path) or the hidden file `besidePath`
// may hold a record: one look for each, for every open.
bool AKSaveRecoveryMayExist(std::string const& path, std::string const& besidePath);

// Loads the record of the open file `fd`, else the one in `besidePath` when
// it is of that file. False for none.
bool AKSaveRecoveryLoad(int fd, std::string const& besidePath, AKSaveRecovery* record);

// Removes the record from where it was found (the copy stays).
void AKSaveRecoveryForget(int fd, AKSaveRecovery const& record);

// Compares the open file `fd` with the record and the open recovery copy.
AKSaveRecoveryFit AKSaveRecoveryCheck(int fd, int copy, AKSaveRecovery const& record);

// Whether the open file `fd` holds exactly the content the record describes
// the copy as made over: the save that stored it never wrote the file.
bool AKSaveRecoveryHoldsFormer(int fd, AKSaveRecovery const& record);
