// Work that takes longer than a person waits for a window to answer. Windows
// greys a window that has handled no message for five seconds, titles it "(Not
// Responding)" and offers to end the program: in the middle of an installation
// that leaves half of it behind. So the work runs on a thread of its own while
// the thread of the windows goes on handling their messages.
#pragma once

#include <functional>

namespace qs {

// Runs `work` on a thread of its own and handles this thread's messages until
// it is done: its windows paint, answer other programs and the system, take
// their timers and can be moved by their captions. Keys and clicks in them are
// not acted on meanwhile: a person's input was meant for a window that shows
// the work going on, and none of it may start or end anything before the work
// is done. Message boxes that the work shows are shown by this thread (see
// BoxesOwnedBy). When no thread can be had, the work runs here.
void RunWhileAnswering(const std::function<void()>& work);

}  // namespace qs
