#pragma once

// Polite requests to end the program: SIGINT (a terminal's Ctrl+C) and
// SIGTERM (a session manager at logout, `kill`). The first one is only noted:
// the program's main loop takes it and quits the way a person's quit does,
// with its questions. A second one, while the first is not answered, ends the
// process at once, by the signal's own default action.
//
// The handler only adds to a lock-free counter, or restores the default
// action and raises the signal again: both safe in a signal handler. Its
// counter is written by the handler (any thread) and by AKForgetEndRequest
// (the main loop, once the request is answered); read anywhere.

// Installs the handler of both signals; idempotent. The program calls it
// once its toolkit has set up, replacing the toolkit's own.
void AKCatchEndRequests();

// Whether an end request waits to be answered.
bool AKIsEndRequested();

// The request is answered (the quit was cancelled): the next signal is a new
// polite request.
void AKForgetEndRequest();
