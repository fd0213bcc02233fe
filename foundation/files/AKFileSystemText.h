#pragma once

// Conversions between engine text (Mac Roman) and the file system's own
// names and paths (UTF-8 bytes), shared by the file utilities.

#include <string>

#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKUniString.h"

// Path text keeps every name the file system can hold. A character that
// Mac Roman has keeps its Mac Roman byte; any other character, a control
// character, a backslash and the introducer's own character U+F8FF become
// the introducer 0xF0 followed by the code point in hexadecimal and ";"
// ("\xF0" "266B;" for U+266B), and a byte that is not part of well-formed
// UTF-8 becomes the introducer, "%" and its two hexadecimal digits. Only
// printable ASCII follows the introducer, so an escape survives every file
// form the engine writes. An introducer that starts no escape stands for
// U+F8FF, as in any other Mac Roman text.
constexpr unsigned char kAKPathEscapeIntroducer = 0xF0;
constexpr unsigned int kAKPathEscapeCharacter = 0xF8FF;

// The engine path text of a system name or path (any bytes).
AKString AKEnginePathTextFromSystemText(std::string const& systemText);
// The system bytes of engine path text: escapes undone, Mac Roman bytes as
// UTF-8. AKEnginePathTextFromSystemText(s) comes back as s.
std::string AKSystemTextFromEnginePathText(AKString const& engineText);
// The characters a person should see for engine path text (or a name made
// from one): as above, with U+FFFD for a byte that is not UTF-8.
void AKUnicodeFromEnginePathText(AKString const& engineText, std::u32string* codePoints);

// The UTF-16 units of what a person should see for engine text: path
// escapes as their characters (pairs for those past U+FFFF), every other
// byte as its Mac Roman character, one unit each.
AKUniChars AKDisplayUniCharsOfEngineText(AKString const& engineText);

// The longest start of engine path text of at most maxCharacters
// characters, never cut inside one: each escape counts as one character, as
// does every other byte. Names limited in length are cut through here.
AKString AKEnginePathTextCutToCharacters(AKString const& engineText, unsigned int maxCharacters);

// The engine path text of a UTF-8 name or path; false only for text holding
// a NUL byte, which no system name holds.
bool AKEngineTextFromSystemText(std::string const& systemText, AKString* engineText);

// The engine path of a UTF-8 folder path, in directory syntax and simplified;
// the empty path when the text is empty, cannot be converted, would not fit a
// system path buffer or climbs above the root with "..".
AKFilePath AKFolderPathFromSystemText(std::string const& systemText);

// Look-ups behind the cached folders of AKFileUtils, made afresh at each call.
// The folder of the running executable (its "bundle"), in directory syntax.
AKFilePath AKLookUpExecutableDirPath();
// The application folder of a bundle folder: the folder holding it when its
// extension is "app" (ASCII case ignored; *bundled set), else the bundle
// folder itself.
AKFilePath AKApplicationDirOfBundle(AKFilePath const& bundleDir, bool* bundled);
// $TMPDIR when set, absolute and an existing folder, else "/tmp/".
AKFilePath AKLookUpTemporaryDirPath();
// $ORVEL_RESOURCES_DIR when set (a relative one taken from the current
// folder), else "Resources" inside the executable's folder.
AKFilePath AKLookUpResourcesDirPath(AKFilePath const& executableDir);
