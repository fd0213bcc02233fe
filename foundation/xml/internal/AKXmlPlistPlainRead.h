#pragma once

// The plain read of XML property lists: the form the program writes (see
// AKXmlPlist.h) read straight into values, without the XML library's element
// tree, which took most of the time and memory of a large document's open.
//
// It reads exactly the texts that the library reads as the same values
// without an error, and within them the plain form only:
//  - an optional UTF-8 byte-order mark, the program's declaration
//    <?xml version="1.0" encoding="UTF-8" ?> (or without its last space) and
//    one <!DOCTYPE ...> before the root element, white space between them;
//  - the "plist" wrapper with no attribute or only its version, or the top
//    "dict" alone, and nothing but white space after the root element;
//  - value elements without attributes, each text element holding text only
//    (no comment, CDATA section or child element), containers holding
//    elements and white space only;
//  - in texts, the five named entities and "&#x" references to a character
//    below 128, and UTF-8 sequences (or, without the declaration, any byte
//    above 127) copied as the library copies them.
// Texts get the library's white-space condensing. Any other text (another
// declaration, a comment, an attribute, a fault of any kind) is left to the
// read through the library, which reads it as before and tells its errors.

#include <string_view>

class AKDictionary;

// True with the dictionary holding the text's values when the whole text is
// in the plain form; false with the dictionary empty otherwise. Nothing is
// logged either way. The text is followed by a NUL byte (as a string's is),
// where the read ends as the library's does.
bool AKXmlPlistReadPlain(std::string_view bytes, bool plist, AKDictionary* dictionary);

// On by default. Off, every text goes through the library, as the tests that
// compare the two reads need.
void AKXmlPlistUsePlainRead(bool use);
