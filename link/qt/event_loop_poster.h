#pragma once
// Hands tasks from any thread to the event loop of the thread that made the
// poster: how a port with a reader thread (the Windows COM port) delivers what
// it reads on its owner's thread.

#include <functional>

namespace corvane {

using PostToOwner = std::function<void(std::function<void()>)>;

// Each task runs later on the calling thread's event loop, in posting order,
// never inside the call. Tasks still queued when the last copy of the poster is
// gone never run; that last copy must go on the thread that made the poster.
PostToOwner EventLoopPoster();

}  // namespace corvane
