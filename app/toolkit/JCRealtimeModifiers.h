#pragma once

// The keys and mouse buttons held now, read from the X server.
//
// The toolkit's own real-time query marks its event-tracked modifiers as
// stale, and it then takes the buttons of each following mouse move from
// the pointer's state at the time the move is handled, not the one the move
// carries. Asked for every frame, that left the toolkit's state stale for
// good: on a busy machine a move handled after the button had gone down
// turned into a press, with the move's keys (none) and before the press
// event itself (with Alt and Ctrl, say), which was then dropped as a second
// click. This query reads the same state and leaves the toolkit's alone.

// The toolkit's modifier flags (juce::ModifierKeys raw flags).
int JCRealtimeModifierFlags();
