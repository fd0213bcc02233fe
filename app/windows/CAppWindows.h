#pragma once

// The application's utility windows for sounds and bounces, each made at
// its first showing and kept, hidden when closed, until shut-down. Main
// thread only.

// The "Loaded Sounds" window, shown and brought to the front.
void DoShowWindowProviders();
// The "Current Bounces" window, shown and brought to the front.
void DoShowWindowBouncers();
// When the bounce worker runs: shows the bounces window and asks, as a
// critical alert attached to it, whether to quit anyway ("Don't Quit" or
// "Quit"); *cancelled is true for "Don't Quit" (or an alert closed without
// an answer), false otherwise and when no bounce runs.
void DoShowWindowBouncersAndAlertWhenQuit(bool* cancelled);
