#pragma once

// File and folder choosers. Each shows its chooser modally and returns true
// when the user chose something. The output is written in every case: a
// cancelled chooser leaves kJCNullFile, an empty array or an empty path.
// The open and folder choosers start in the folder of the last choice made
// in any chooser of the program, else in the active document's folder, else
// in the user's home folder; a folder chooser given a folder that is there
// starts in it. Every chooser brings the window it was opened from (the
// front dialog, else the active window) back to the front with the keyboard
// focus.
//
// File-type lists ("auth types") are file extensions without dots, separated
// by "," or ";", with blanks allowed around each: "wav, aiff". An empty list
// allows every file.
//
// The choosers are the desktop's (zenity, JCDesktopChooser.h) when it is
// installed, under one contract with the application's own browser
// (JCRawFileBrowser.h): the program's windows are blocked while either
// shows; the file chosen is the file used, by its bytes; a save asks one
// question, about the file written with its extension, whose Cancel goes
// back to the chooser; the working folder stays as it is. A name the
// desktop's chooser cannot hand over (not UTF-8 text) is told, and the own
// browser, which lists, opens, saves into and chooses names of any bytes,
// offered in its place; it is used instead when the desktop's chooser
// cannot run, and always when the person prefers it (JCOwnBrowserPref.h).
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/files/AKFilePath.h"

// On toolkit types.
bool JCDialogOpenFile(juce::File* file, juce::String const& title, juce::String const& authTypes,
                      juce::Component const* component = nullptr);
bool JCDialogOpenFiles(juce::Array<juce::File>* files, juce::String const& title, juce::String const& authTypes,
                       bool multiple, juce::Component const* component = nullptr);
// Starts at the given file (its folder and name) or folder, warns before
// replacing a file, and gives a name without one of the allowed extensions
// the first of them (asking again when that name is taken).
bool JCDialogSaveFile(juce::File* file, juce::String const& title, juce::String const& authTypes,
                      juce::Component const* component = nullptr);
// Picks a folder to save into (the one shown, or one named in it, which may
// not exist yet), starting at the given one.
bool JCDialogSaveDirectory(juce::File* folder, juce::String const& title, juce::Component const* component = nullptr);
// Starts in the folder given, when it is there.
bool JCDialogChooseDirectory(juce::File* folder, juce::String const& title, juce::Component const* component = nullptr);
bool JCDialogChooseDirectories(juce::Array<juce::File>* folders, juce::String const& title,
                               juce::Component const* component = nullptr);
// The open choosers with the sound-file extensions the engine reads.
bool JCDialogOpenSoundFile(juce::File* file, juce::String const& title, juce::Component const* component = nullptr);
bool JCDialogOpenSoundFiles(juce::Array<juce::File>* files, juce::String const& title, bool multiple,
                            juce::Component const* component = nullptr);

// The same on engine types; folders come out in directory syntax (an empty
// path stays empty).
bool JCDialogSaveFile(AKFilePath* path, juce::String const& title, juce::String const& authTypes,
                      juce::Component const* component = nullptr);
bool JCDialogOpenFile(AKFilePath* path, juce::String const& title, juce::String const& authTypes,
                      juce::Component const* component = nullptr);
bool JCDialogOpenFiles(AKFilePathArray* paths, juce::String const& title, juce::String const& authTypes, bool multiple,
                       juce::Component const* component = nullptr);
bool JCDialogSaveDirectory(AKFilePath* path, juce::String const& title, juce::Component const* component = nullptr);
bool JCDialogChooseDirectory(AKFilePath* path, juce::String const& title, juce::Component const* component = nullptr);
bool JCDialogChooseDirectories(AKFilePathArray* paths, juce::String const& title,
                               juce::Component const* component = nullptr);
bool JCDialogOpenSoundFile(AKFilePath* path, juce::String const& title, juce::Component const* component = nullptr);
bool JCDialogOpenSoundFiles(AKFilePathArray* paths, juce::String const& title, bool multiple,
                            juce::Component const* component = nullptr);

// The non-empty pieces of a file-type list, in order.
juce::StringArray JCGetAuthTypesList(juce::String const& authTypes);
// The toolkit wildcard of a file-type list: "wav, aiff" gives "*.wav;*.aiff",
// an empty list "*.*".
juce::String JCGetWildcardFromAuthTypes(juce::String const& authTypes);
// The sound-file extensions the engine reads, as a file-type list (built on
// first use).
juce::String const& JCGetSoundAuthTypes();

// Tests drive the application's own browser: false turns the system's
// choosers off (true by default).
void JCDialogSetUseSystemChoosers(bool use);
// Forgets the folder of the last choice (tests start each from nothing).
void JCDialogForgetLastFolder();
