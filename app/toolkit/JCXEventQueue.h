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
