#pragma once

// Conversions between the toolkit's strings and files and the engine's 8-bit
// strings and paths. Toolkit text is Unicode (UTF-8 inside); engine text is
// Mac Roman, where characters it lacks read "?" (paths and names keep them,
// below). Every Mac Roman byte has a Unicode character, so the
// engine-to-toolkit direction loses nothing.

#include <juce_core/juce_core.h>

#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKStringArray.h"

#include <string>

// Empty values, returned where there is nothing (a cancelled chooser gives
// kJCNullFile).
inline juce::String const kJCNullString;
inline juce::File const kJCNullFile;

AKString JC2AKString(juce::String const& string);
// What a person sees of engine text: every text shown (titles, menus, alerts,
// lists, fields) goes through it. Mac Roman bytes read as their characters
// and the path escapes that paths and names hold as the characters they
// keep, as the document view draws them; a byte escape that is not UTF-8
// reads U+FFFD.
juce::String AK2JCString(AKString const& string);

// Path text and names, typed or made from a file name: every character
// crosses, those Mac Roman lacks as the engine's path escapes. A name typed
// into a field comes in through JC2AKPathText and is shown through
// AK2JCString. AK2JCPathText gives the system's own text back, for files,
// not for showing.
//
// A path's bytes become toolkit text here and nowhere else, on any thread:
// AK2JCPathText and JCPathTextOfSystemText for files, JCShownPathText (or
// AK2JCString of engine path text) for what a person sees. Toolkit strings
// hold UTF-8 only: made from a byte that is not, they assert, read and copy
// past their end, and draw it as another character (0xE9 as a tab). Such a
// byte crosses as a stand-in, U+F8FF (the escapes' introducer) followed by
// "%" and its two hexadecimal digits, as does each byte of a U+F8FF of the
// name that such a "%" and digits follow, and JC2AKPathText takes every
// stand-in back to its byte. The
// toolkit's own file calls do not reach a file through a stand-in: the
// engine's do. Text a person typed as U+F8FF, "%" and digits from 80 to FF
// reads as that byte.
AKString JC2AKPathText(juce::String const& text);
juce::String AK2JCPathText(AKString const& text);
// The toolkit text of a system name or path (any bytes).
juce::String JCPathTextOfSystemText(std::string const& systemText);
// What a person sees of toolkit path text (a file's full path or name):
// its characters, U+FFFD for each byte that is not UTF-8.
juce::String JCShownPathText(juce::String const& pathText);
// A path handed to another program (an opener's argument, a drag's list of
// files): its toolkit text when that is the path's own UTF-8, else its file
// URI, every byte but letters, digits and "/-_.~" escaped as "%" and two
// hexadecimal digits, which the program reads back into the path's bytes.
juce::String JCHandedPathText(std::string const& systemText);

// The engine path of the file's full path; with isDirectory it ends with "/"
// (an empty file stays an empty path).
AKFilePath JC2AKFilePath(juce::File const& file, bool isDirectory);
// The toolkit file of the path's text, not checked on disk. A relative or
// empty path gives the default (invalid) file, as the toolkit has no
// relative files.
juce::File AK2JCFilePath(AKFilePath const& path);

// Arrays: the output is emptied, then filled with each element converted, in
// order.
void JC2AKStringArray(AKStringArray* out, juce::StringArray const& strings);
void AK2JCStringArray(juce::StringArray* out, AKStringArray const& strings);
void JC2AKFilePathArray(AKFilePathArray* out, juce::Array<juce::File> const& files, bool isDirectory);
void AK2JCFilePathArray(juce::Array<juce::File>* out, AKFilePathArray const& paths);

// The engine form of the string (as path text, so that a message built with
// JCStringFormatted shows every character), or of the file's path, as a C
// string for log arguments and messages built at once: valid until eight
// further calls of the same form (two rings of eight buffers, main thread
// only).
char const* jc_str(juce::String const& string);
char const* jc_str(juce::File const& file);

// A user-interface text through the localisation hook of the application's
// domain.
juce::String JCLocalised(char const* text);

// printf-style formatting into a toolkit string. Engine text passed as an
// argument (through jc_str) is Mac Roman, so the result is read as
// AK2JCString reads it: "Caf\x8E" comes out as "Café". A null or empty format, or a formatting
// failure, gives the empty string.
juce::String JCStringFormatted(char const* format, ...) __attribute__((format(printf, 1, 2)));
