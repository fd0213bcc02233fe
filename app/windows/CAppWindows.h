#pragma once

// The application's utility windows for sounds and bounces. The windows
// themselves are not built yet: showing them does nothing. The quit question
// about running bounces is asked as it will be with the window. Main thread
// only.

// The "Loaded Sounds" window.
void DoShowWindowProviders();
// The "Current Bounces" window.
void DoShowWindowBouncers();
// When bounces run: shows the bounces window and asks, as a critical alert,
// whether to quit anyway ("Don't Quit" or "Quit"); *cancelled is true for
// "Don't Quit" (or an alert closed without an answer), false otherwise and
// when no bounce runs.
void DoShowWindowBouncersAndAlertWhenQuit(bool* cancelled);
