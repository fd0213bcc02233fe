#pragma once

// Ends the toolkit's main loop, from the message thread.
//
// The loop looks for the end only after a pass that reports having handled
// something. A pass whose message ran a loop of its own (a modal dialog) may
// report nothing: the toolkit keeps one list of the callbacks of a pass, and
// the inner loop empties it. The loop then sleeps until a descriptor wakes
// it, and once the quit is posted no message can (every post is refused), so
// a quit asked for in such a pass would leave the program waiting forever.
// The quit is followed by a wake-up on a descriptor of the program's own.
void JCRequestMainLoopQuit();
