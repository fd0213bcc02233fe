/*
 * Normalizes a list in place, lower-casing before the sort so that "WAV" and "wav" become
 * neighbours and merge.
 */
#include "audio/soundfiles/internal/QVSoundFileExtensions.h"

void QVSoundFileExtensionsNormalize(AKStringArray* extensions)
{
    extensions->RemoveIf([](AKString const& extension) { return extension.IsEmpty(); });
    extensions->ToLowerCase();
    extensions->Sort([](AKString const& a, AKString const& b) { return a < b; }, false);
    extensions->RemoveConsecutiveDuplicates();
}
