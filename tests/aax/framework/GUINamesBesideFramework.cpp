// The effect GUI base and the view container beside the framework's names,
// used the way the framework's adapter derives its GUI class from them: a
// component put into the host's window, the window's modifiers and size, the
// mouse forwarded to the host per parameter, highlights, and the instance's
// effect object reached by dynamic_cast.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce;

#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"
#include "AAX_Errors.h"
#include "AAX_IViewContainer.h"

namespace
{
class ProcessorLikeTheAdapters : public AAX_CEffectParameters
{
public:
    // Only index 0 has an ID. The nullptr returned for any other index makes forwardMouse call
    // nothing.
    AAX_CParamID idOf(int index) const noexcept { return index == 0 ? "lowClean" : nullptr; }
};

class GUILikeTheAdapters : public AAX_CEffectGUI
{
public:
    GUILikeTheAdapters() = default;
    // Removes the component from the desktop before the unique_ptr destroys it.
    ~GUILikeTheAdapters() override { DeleteViewContainer(); }

    static AAX_IEffectGUI* AAX_CALLBACK Create() { return new GUILikeTheAdapters(); }

    void CreateViewContents() override
    {
        // Builds the component once, and only when the instance's parameters object has this type.
        // Otherwise it stays null and GetViewSize answers the null-object error.
        if (component == nullptr && dynamic_cast<ProcessorLikeTheAdapters*>(GetEffectParameters()) != nullptr)
            component = std::make_unique<Component>();
    }

    void CreateViewContainer() override
    {
        CreateViewContents();
        // The component joins the host window only when a window pointer exists, the type is HWND
        // and the component was built.
        if (void* window = GetViewContainerPtr())
            if (GetViewContainerType() == AAX_eViewContainer_Type_HWND && component != nullptr)
                component->addToDesktop(0, window);
    }

    void DeleteViewContainer() override
    {
        if (component != nullptr)
            component->removeFromDesktop();
        component = nullptr;
    }

    AAX_Result GetViewSize(AAX_Point* viewSize) const override
    {
        if (component == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        *viewSize = scaled({(float)component->getHeight(), (float)component->getWidth()});
        return AAX_SUCCESS;
    }

    AAX_Result ParameterUpdated(AAX_CParamID) override { return AAX_SUCCESS; }

    AAX_Result SetControlHighlightInfo(AAX_CParamID, AAX_CBoolean isHighlighted,
                                       AAX_EHighlightColor colour) override
    {
        // Any non-zero flag picks the colour; a cleared highlight falls back to black.
        highlight = isHighlighted != 0 ? colourOf(colour) : Colours::black;
        return AAX_SUCCESS;
    }

    int modifierFlags() const
    {
        int flags = 0;
        if (auto* viewContainer = GetViewContainer())
        {
            uint32 mods = 0;
            // In this const member the container pointer is const while GetModifiers is not, hence
            // the const_cast.
            const_cast<AAX_IViewContainer*>(viewContainer)->GetModifiers(&mods);
            // Only shift and alt are mapped; other modifier bits are dropped.
            if ((mods & AAX_eModifiers_Shift) != 0)
                flags |= ModifierKeys::shiftModifier;
            if ((mods & AAX_eModifiers_Alt) != 0)
                flags |= ModifierKeys::altModifier;
        }
        return flags;
    }

    template <typename Method>
    void forwardMouse(Method method)
    {
        // Each guard must pass: a container, the adapter-like parameters type and a non-null ID.
        // The modifiers are read fresh for each forwarded event.
        if (auto* vc = GetViewContainer())
            if (auto* params = dynamic_cast<const ProcessorLikeTheAdapters*>(GetEffectParameters()))
                if (auto id = params->idOf(0))
                {
                    uint32_t mods = 0;
                    vc->GetModifiers(&mods);
                    (vc->*method)(id, mods);
                }
    }

    void mouseEvents()
    {
        // Down, drag, up, in the order a click and drag produce them.
        forwardMouse(&AAX_IViewContainer::HandleParameterMouseDown);
        forwardMouse(&AAX_IViewContainer::HandleParameterMouseDrag);
        forwardMouse(&AAX_IViewContainer::HandleParameterMouseUp);
    }

    // The adapter's content component reaches the container through its owner.
    struct Content : public Component
    {
        explicit Content(GUILikeTheAdapters& gui) : owner(gui) {}
        bool resizeHostWindow()
        {
            // Asks the host for 400 vertical by 700 horizontal, scaled; the result is true only if
            // the host answers success.
            const AAX_Point newSize = scaled({400.0f, 700.0f});
            return owner.GetViewContainer()->SetViewSize(newSize) == AAX_SUCCESS;
        }
        GUILikeTheAdapters& owner;
    };

private:
    static AAX_Point scaled(AAX_Point size)
    {
        // JUCE's global scale factor multiplies both axes alike.
        const float scale = Desktop::getInstance().getGlobalScaleFactor();
        return {size.vert * scale, size.horz * scale};
    }

    static Colour colourOf(AAX_EHighlightColor colour) noexcept
    {
        switch (colour)
        {
        case AAX_eHighlightColor_Red:
            return Colours::red;
        case AAX_eHighlightColor_Blue:
            return Colours::blue;
        case AAX_eHighlightColor_Green:
            return Colours::green;
        case AAX_eHighlightColor_Yellow:
            return Colours::yellow;
        // The count value and any unknown colour map to black, as does an off highlight.
        case AAX_eHighlightColor_Num:
        default:
            break;
        }
        return Colours::black;
    }

    std::unique_ptr<Component> component;
    Colour highlight;
};
} // namespace

void* guiCreationProcedureLikeTheAdapters()
{
    // Hands the static creation function to the host as an untyped procedure pointer.
    return (void*)GUILikeTheAdapters::Create;
}
