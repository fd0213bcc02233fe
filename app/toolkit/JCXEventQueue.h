#pragma once

// X events that wait in the toolkit's queue without a wake-up.
//
// The toolkit reads its X connection when new bytes arrive on its socket.
// Events that Xlib read while it waited for the reply of some other request
// (a property, a GL buffer swap) lie in Xlib's queue with nothing left on the
// socket, so nobody is woken for them: a key or the end of a drag then waits
// for the next event to come in, which on a quiet screen may be never.
// Called from the main-loop timer, this has any such events handed to the
// toolkit's own X handler, from a message of their own.
void JCDispatchQueuedXEvents();

// Whether X events have reached the program (in Xlib's queue or still on its
// socket) that the toolkit has not handed out yet. A gesture judged by the
// clock (a press held long enough to be a hold) waits while there are: on a
// busy machine a frame can take longer than the hold delay, and a release
// that came in during it must end the press before the clock is read, or a
// click would count as a hold. (It does not hand them out itself: the input
// may open a modal loop, which inside a timer's callback would stop every
// other timer.)
bool JCHasReceivedXEvents();
