#pragma once

// AKReadKind: why an object is read from its binary form, handed by the
// tree's readers to the object's akmInitFromFile and on to the parts it
// reads. Each kind is a rule the object keeps:
//   Reread       the history re-reads an existing object in place (undo and
//                redo of a revision): user-interface data are skipped and the
//                values that no command records stay as they are now;
//   Load         a tree is loaded from a document: everything as stored;
//   BroughtBack  the history brings back nodes it removed (undo of a
//                deletion, redo of a creation): everything as recorded, the
//                transport at rest;
//   Copy         a copy of existing objects (duplicate, copy to, paste): as
//                written, the transport at rest: no command starts playback.
// The kind is never stored.

enum class AKReadKind : unsigned int {
    Reread,
    Load,
    BroughtBack,
    Copy,
};

// A new object: every kind but the re-read in place.
inline bool AKReadKindIsNew(AKReadKind kind) { return kind != AKReadKind::Reread; }

// A new object that must come in stopped, whatever it was recorded with.
inline bool AKReadKindComesInStopped(AKReadKind kind)
{
    return kind == AKReadKind::BroughtBack || kind == AKReadKind::Copy;
}
