#pragma once

// Saving a whole file without ever leaving it half written.

#include "foundation/files/AKFilePath.h"

#include <string>
#include <vector>

// Gives the file at `path` the bytes as its whole content, creating it when
// missing. The bytes go into a hidden file beside it, created exclusively and
// written through the descriptor that created it, synced to disk, and that
// file is then renamed over the target and the folder synced, so readers see
// either the previous content or the new one, also after a crash or a power
// loss.
//
// A file saved over keeps its owner and group where the process may give
// them, and its permission bits except set-user-ID and set-group-ID. A
// symbolic link at the path (or a chain of them) is saved through: the file
// it names is replaced in its own folder and the link stays. A file with
// several hard links keeps its inode, so that every name sees the new
// content: the synced new content is kept whole in a recovery copy beside the
// name saved through while it is copied into the file, and a record of the
// copy is kept on the file itself (internal/AKSaveRecovery.h), so the next
// open through any of its names completes a copy that was killed midway
// (AKFileCompleteInterruptedSave), and a save through any name supersedes it.
// A save that ends leaves no recovery copy of its file. Hidden files left by
// saves of the same target that were killed midway are removed (see
// AKFileReplacement.cpp for how they are recognised).
//
// What the next open finds of a save into a file with several names killed
// at each of its steps, and tells (the log, and a notice on the main thread):
// - before its record is stored: the file as it was; the hidden file, which
//   the next save through that name removes. Nothing is told, as for any
//   save killed before its rename.
// - its record stored, its copy not yet under the recovery name: the file
//   as it was, which the record describes. The record is dropped, and the
//   person told that the save was cut short before it changed the file.
// - its copy named, while (or before) it copies into the file: the file is
//   completed from the copy, and the person told so.
// - the copy into the file ended, the recovery copy or the record not yet
//   removed: the file holds that save whole; what is left of the two is
//   removed, and nothing is told.
// A record whose copy is missing over any other content is dropped, and the
// file left as it is, logged. This is settled in one place, under the file's
// lock, for every open and every save through any name.
//
// Who writes what: the hidden file only its save. A file with several names,
// its record and its recovery copy only the holder of the file's lock (flock
// on the file, through any name): a save while it copies into it, or an open
// completing a copy cut short. The record is applied only over the content
// it was made over; content another writer put in the file since stays, and
// the person is told where the copy is.
//
// Who may write over what: every writer of a path a person or a program
// chose passes here (a document's Save, Save As and the close question's
// save from the keys, the menus, a script or the C-style interface, a bounce
// from the menus or the C-style interface, the settings files, images), and
// only a regular file that this process may write is saved over: a folder,
// a named pipe, a device or a socket at the path (at the end of its links),
// or a file that can't be written (read-only to this user, immutable, on a
// read-only file system), is left as it is and the save fails, logged with
// the entry's kind or the system's reason. The kind is kept for the words
// the person reads (AKFileGetLastSaveFailureKind), never a bare errno.
//
// On any failure before the rename the previous file is left exactly as it
// was, the hidden file is removed and the file layer's code is returned,
// logged. A failure to sync the folder after the rename is reported as well,
// though the file then already holds the new content.
//
// Failures of saves of the settings files are also noted for the person
// (AKSettingsSaves.h). While the settings' writing thread runs, the content
// of a settings file is handed to it and 0 returned at once; that thread
// makes the save (AKSettingsWrites.h).
int AKFileReplaceContent(AKFilePath const& path, void const* data, unsigned long long size);

// The system's reason (errno) of the last save through here that failed on
// this thread; 0 when none failed since AKFileForgetLastSaveFailure. A save
// that fails names it to the person (the document's alert), as the log does.
int AKFileGetLastSaveFailureReason();
// The kind (AKFileKindText) of the entry the last save that failed on this
// thread refused for not being a regular file, "a named pipe (FIFO)" say;
// null when that save failed for another reason, or none failed since
// AKFileForgetLastSaveFailure. What the person reads then is "it is <kind>,
// not a regular file", as the settings' notice says.
char const* AKFileGetLastSaveFailureKind();
void AKFileForgetLastSaveFailure();
// Why the last save that failed on this thread failed, as the person reads
// it in an alert or a notice: "it is a named pipe (FIFO), not a regular
// file", a reader holding the file (AKFileHeldByReaderText), or the
// system's words with its name ("Operation not permitted (EPERM)"); empty
// when none failed or the system gave no reason.
std::string AKFileLastSaveFailureWords();

// Whether the file at `path` could be saved now: takes the first step of a
// save (the entry at the path looked at, the hidden file beside it made,
// and removed at once) and gives its
// status, failures logged and noted as a save's. The file is left alone.
int AKFileCheckCanReplace(AKFilePath const& path);

// Every open of a file that may have been saved this way passes here first
// (AKFile's opens, the sound-file readers, the images and the toolkit's
// settings files): when a save of the file at `path`, through this name or
// any other, was killed while copying into it, the file is completed from the
// recovery copy, which is then removed, and the person is told (the log, and
// a notice on the main thread); when the file holds other content since, it
// is left as it is and the person is told where the copy is. When the file can't be completed (it can't be written, or
// another save of it does not end), `readInstead` receives the path of the
// recovery copy, which holds that save's content whole, the person is told
// so, and the file layer's code is returned. 0 when there was nothing to
// complete or it was completed. Never logs an error; errno is kept. A copy
// an earlier version of the program kept, with no record, is settled here
// too, over content it was made for only (internal/AKEarlierSaveCopy.h).
int AKFileCompleteInterruptedSave(AKFilePath const& path, AKFilePath* readInstead = nullptr);

// The same save for content that another writer streams into the file (a
// sound-file writer, say), too large to hold in memory: Begin creates the
// hidden file beside the target, empty, locked, with the target's owner and
// bits as above; the writer opens GetHiddenPath() (truncating it is fine) and
// writes it whole; Commit syncs it and renames it over the target. Without a
// commit (a failed write, Abandon, or the end of the object) the hidden file
// is removed and the target stays exactly as it was. Main thread or one
// thread at a time.
class AKFileReplacement
{
public:
    AKFileReplacement() = default;
    ~AKFileReplacement();
    AKFileReplacement(AKFileReplacement const&) = delete;
    AKFileReplacement& operator=(AKFileReplacement const&) = delete;

    // The file layer's code, logged, when the hidden file can't be made;
    // -1 when a replacement is already begun.
    int Begin(AKFilePath const& path);
    // The engine path of the hidden file; empty unless begun.
    AKFilePath const& GetHiddenPath() const { return mHiddenPath; }
    bool IsBegun() const { return mFD >= 0; }
    // Appends the bytes through the descriptor that created the hidden file.
    int Write(void const* data, unsigned long long size);
    // Syncs the hidden file and renames it over the target, or copies it into
    // a target with several links (the failures of AKFileReplaceContent); the
    // hidden file is gone either way, but a copy that failed midway leaves
    // the recovery copy, named in the log, for the next open.
    int Commit();
    // Removes the hidden file; nothing when not begun.
    void Abandon();

private:
    int BeginReplacing(AKFilePath const& path);
    int RenameOverTarget(bool* hiddenLeft);
    int CopyIntoLinkedFile();
    void Close();

    AKFilePath mPath;
    AKFilePath mHiddenPath;
    std::string mHiddenName;
    std::string mName;
    std::string mFolderPath;
    // Recovery copies of the former naming, removed when the save ends.
    std::vector<std::string> mFormerRecoveries;
    int mFolder = -1;
    int mFD = -1;
};
