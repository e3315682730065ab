#pragma once

namespace corvale
{

// Services the framework's event loop once on the calling thread, which
// becomes its message thread: the messages pending at this moment and the
// window system's events, including those Xlib has already read. Returns
// whether anything was handled.
bool dispatchFrameworkEvents();

} // namespace corvale
