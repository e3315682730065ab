#include "plugin/FrameworkEvents.h"

// The framework's X window system and Xlib calls, as its own modules see them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace juce
{
// The framework's own step of its message loop (Linux): handles what is
// pending on its sockets; with true it returns false at once when none is.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Whether Xlib holds events in its own queue that no one has handled yet.
bool xlibHoldsEvents(::Display* display)
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready) > 0;
}
} // namespace

bool corvale::dispatchFrameworkEvents()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    bool handled = juce::dispatchNextMessageOnSystemQueue(true);

    // The framework reads its X connection when the connection's socket wakes
    // the loop. Xlib, though, reads whatever the server has sent into a queue
    // of its own whenever a call waits for a reply or an event (a repaint
    // waits for the server to finish with its image, and a text editor's
    // blinking caret repaints all the time): a click or a key that arrives then
    // lies in that queue with the socket quiet, and is handled only when some
    // later event wakes the socket. So that queue is looked at here too.
    auto* const windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* const display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display != nullptr && xlibHoldsEvents(display))
    {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(
            juce::X11Symbols::getInstance()->xConnectionNumber(display));
        handled = true;
    }
    return handled;
}
