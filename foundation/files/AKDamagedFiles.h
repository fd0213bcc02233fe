#pragma once

// Settings files that could not be read are never saved over: each is moved
// aside, beside itself, under its name with ".bad" appended (an older file of
// that name is replaced), and the person at the machine is told once
// through AKUserNotices, with what was lost and why.

#include "foundation/files/AKFilePath.h"

// What an unreadable settings file is renamed with, appended to its name.
constexpr char kAKDamagedFileExtension[] = "bad";

// The path a damaged file at that path is moved to.
AKFilePath AKDamagedFileAsidePath(AKFilePath const& path);

// Moves the file at the path aside and logs where it went. `what` names the
// file for the person ("preferences file"), readStatus is the status of the
// read that failed, `consequence` says what the program does without it
// ("The default preferences are used"). A missing file is not moved (0).
// Once moved, a notice is left in AKUserNotices; when the move fails, the
// error is logged and returned, and the file must not be written over.
int AKSetDamagedFileAside(AKFilePath const& path, char const* what, int readStatus, char const* consequence);
