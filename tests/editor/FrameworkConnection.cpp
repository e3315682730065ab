// Kept apart from the editor's headers: the X headers' macros (None, Status,
// ...) clash with names in the framework's other modules.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

void readFrameworkEventsAhead();

void readFrameworkEventsAhead()
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync(juce::XWindowSystem::getInstance()->getDisplay(), False);
}
