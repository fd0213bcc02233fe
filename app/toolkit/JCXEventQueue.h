#pragma once

// X events that wait in the toolkit's queue without a wake-up.
//
// The toolkit reads its X connection when new bytes arrive on its socket.
// Events that Xlib read while it waited for the reply of some other request
// (a property, a GL buffer swap) lie in Xlib's queue with nothing left on the
// socket, so nobody is woken for them: a key or the end of a drag then waits
// for the next event to come in, which on a quiet screen may be never.
// Called from the main-loop timer, this hands any such events to the
// toolkit's own X handler.
void JCDispatchQueuedXEvents();

// Every X event that has reached the program, in Xlib's queue or still on
// its socket, handed to the toolkit's X handler now. A gesture judged by the
// clock (a press held long enough to be a hold) looks here first: on a busy
// machine a frame can take longer than the hold delay, and a release that
// came in during it must end the press before the clock is read, or a click
// would count as a hold.
void JCDispatchReceivedXEvents();
