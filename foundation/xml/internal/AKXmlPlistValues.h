#pragma once

// The value elements of XML property lists and what their texts read as,
// shared by the read through the XML library and the plain read
// (AKXmlPlistPlainRead.h), so that a text reads as the same values by both.

#include <string>
#include <string_view>

class AKValue;

enum class AKXmlPlistElement { True, False, Integer, Real, String, Data, Array, Dict, Key, Unknown };

// The element of that name, told by one comparison at most (a document has
// hundreds of thousands).
AKXmlPlistElement AKXmlPlistElementNamed(std::string_view name);

// The value of a text element (true, false, integer, real, string, data)
// read from its text as the library gives it: true and the value set, or
// false with the value untouched for a number that does not parse and for
// every other element.
bool AKXmlPlistReadTextValue(AKXmlPlistElement element, std::string const& text, AKValue* value);

// The dictionaries a key path places its value under, one per dot before
// the key's first NUL (where the path ends): "a.b.c" adds two levels.
unsigned int AKXmlPlistKeyPathLevels(std::string const& key);
