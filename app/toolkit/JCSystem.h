#pragma once

// Small helpers over the toolkit and the platform: time and sleeping, the
// alert sound, the mouse buttons held right now, free disk space and the
// drawing switches the platform offers.

#include <juce_gui_basics/juce_gui_basics.h>

// Gives up the rest of the calling thread's time slice.
void JCYield();
// Sleeps the calling thread; a negative time does not sleep.
void JCDelay(double seconds);
// The engine's application clock, in seconds.
double JCGetApplicationTime();

// The alert sound of the look and feel.
void JCBeep();

// Whether the mouse buttons held at this moment are exactly the left one, or
// exactly the right one (never both, nor with the middle button).
bool JCGetCurrentMouseButtonStateLeft();
bool JCGetCurrentMouseButtonStateRight();

// The toolkit draws every shape anti-aliased and offers no switch on Linux:
// kept for callers, it has no effect.
void JCGraphicsSetAntialiasing(juce::Graphics& graphics, bool on);

// Free space on the volume of the file. The space is known when the volume
// reports more than 0 bytes free: then the text is the engine's memory size
// ("12.5 GB") and the megabytes are bytes / 1,000,000 rounded down; unknown
// gives "?? MB" and 0. Either output may be null. Returns whether it is known.
bool JCGetDiskFreeSpace(juce::File const& file, double* megabytes, juce::String* text);
// The same from a byte count already read.
bool JCDiskFreeSpaceFromBytes(long long bytes, double* megabytes, juce::String* text);
