#pragma once

// A write to a socket or pipe whose reader is gone (the sound server closed
// its end, a peer quit) raises SIGPIPE, whose default action ends the
// process. The program and the engine answer such a write's EPIPE as the
// error it is: SIGPIPE is caught by a handler that does nothing, so writes
// fail with EPIPE instead. Caught rather than ignored, so that programs the
// process starts get the default action back at exec. A disposition a host
// program set itself (its own handler, or ignoring) is left as it is.
// Called at the engine's start (AKSys::Initialize) and first thing in the
// program's main; any thread, idempotent.
void AKSurviveBrokenPipes();
