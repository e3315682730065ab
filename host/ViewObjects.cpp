/*
 * Holds the host's side of a plug-in's view. ViewContainer answers the plug-in's container calls
 * from its settings and reports each through call with the call's name, its arguments as text and
 * the answer it gives by default. InstanceController lends the effect's parameters interface when
 * its own lookup finds none. GuiDriver calls the plug-in's GUI interface and logs each step under
 * "GUI." with the result as the last argument.
 */
#include "ViewObjects.h"

#include "DescriptionHost.h"

#include "AAX_Errors.h"

#include <sstream>

namespace corvale::host
{

namespace
{
std::string sizeText(const AAX_Point& size)
{
    std::ostringstream text;
    // Height comes first: 300 high and 500 wide gives "300x500".
    text << size.vert << "x" << size.horz;
    return text.str();
}

std::string idsText(const AAX_CParamID* ids, uint32_t count)
{
    // A null array shows as "(null)" whatever the count; a count of 0 with an array gives empty
    // text, ids "a" and "b" give "a,b".
    if (ids == nullptr)
        return "(null)";
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : ",") + textOf(ids[i]);
    return text;
}
} // namespace

// --- ViewContainer ---

int32_t ViewContainer::GetType()
{
    return call("GetType", {}, mSettings.type);
}

void* ViewContainer::GetPtr()
{
    // The call is reported, but its answer is discarded: the pointer is always the settings'
    // window.
    call("GetPtr", {}, AAX_SUCCESS);
    return mSettings.window;
}

AAX_Result ViewContainer::GetModifiers(uint32_t* modifiers)
{
    // The modifiers are written before the call is reported; a null destination is skipped.
    if (modifiers != nullptr)
        *modifiers = mSettings.modifiers;
    return call("GetModifiers", {}, AAX_SUCCESS);
}

AAX_Result ViewContainer::SetViewSize(const AAX_Point& size)
{
    // The size is stored whatever call answers; the resized callback runs only when the answer is
    // AAX_SUCCESS.
    mViewSize = size;
    const AAX_Result result = call("SetViewSize", {sizeText(size)}, AAX_SUCCESS);
    if (result == AAX_SUCCESS && mSettings.resized)
        mSettings.resized(size);
    return result;
}

AAX_Result ViewContainer::HandleParameterMouseDown(AAX_CParamID parameterID, uint32_t modifiers)
{
    return call("HandleParameterMouseDown", {textOf(parameterID), std::to_string(modifiers)}, AAX_SUCCESS);
}

AAX_Result ViewContainer::HandleParameterMouseDrag(AAX_CParamID parameterID, uint32_t modifiers)
{
    return call("HandleParameterMouseDrag", {textOf(parameterID), std::to_string(modifiers)}, AAX_SUCCESS);
}

AAX_Result ViewContainer::HandleParameterMouseUp(AAX_CParamID parameterID, uint32_t modifiers)
{
    return call("HandleParameterMouseUp", {textOf(parameterID), std::to_string(modifiers)}, AAX_SUCCESS);
}

AAX_Result ViewContainer::HandleMultipleParametersMouseDown(const AAX_CParamID* parameterIDs, uint32_t count,
                                                            uint32_t modifiers)
{
    // The count is logged beside the ids, as the ids' text does not show it when the array is
    // null.
    return call("HandleMultipleParametersMouseDown",
                {idsText(parameterIDs, count), std::to_string(count), std::to_string(modifiers)},
                AAX_SUCCESS);
}

AAX_Result ViewContainer::HandleMultipleParametersMouseDrag(const AAX_CParamID* parameterIDs, uint32_t count,
                                                            uint32_t modifiers)
{
    return call("HandleMultipleParametersMouseDrag",
                {idsText(parameterIDs, count), std::to_string(count), std::to_string(modifiers)},
                AAX_SUCCESS);
}

AAX_Result ViewContainer::HandleMultipleParametersMouseUp(const AAX_CParamID* parameterIDs, uint32_t count,
                                                          uint32_t modifiers)
{
    return call("HandleMultipleParametersMouseUp",
                {idsText(parameterIDs, count), std::to_string(count), std::to_string(modifiers)},
                AAX_SUCCESS);
}

AAX_Result ViewContainer::HandleParameterMouseEnter(AAX_CParamID parameterID, uint32_t modifiers)
{
    return call("HandleParameterMouseEnter", {textOf(parameterID), std::to_string(modifiers)}, AAX_SUCCESS);
}

AAX_Result ViewContainer::HandleParameterMouseExit(AAX_CParamID parameterID, uint32_t modifiers)
{
    return call("HandleParameterMouseExit", {textOf(parameterID), std::to_string(modifiers)}, AAX_SUCCESS);
}

// --- InstanceController ---

ACFRESULT InstanceController::QueryInterface(const acfIID& iid, void** out)
{
    const ACFRESULT answer = Controller::QueryInterface(iid, out);
    // Falls back to the effect only when the controller has no such interface, the id is the
    // effect parameters one, an effect is set, the host enables the id and no script answers its
    // query.
    if (answer == ACF_E_NOINTERFACE && iid == IID_IAAXEffectParametersV1 && mEffect != nullptr &&
        host().interfaceEnabled(iid) && !host().queryScript(iid))
        return mEffect->QueryInterface(iid, out);
    return answer;
}

// --- GuiDriver ---

GuiDriver::GuiDriver(Host& host, IACFUnknown* guiObject) : mHost(host)
{
    // The GUI interface is looked up once; when the plug-in has none, mGui stays empty and each
    // method below logs ACF_E_POINTER without calling it.
    ACFQueryHostInterface(guiObject, IID_IAAXEffectGUIV1, mGui);
}

AAX_Result GuiDriver::logged(const char* operation, AAX_Result result, std::vector<std::string> args)
{
    // The result goes last: attaching p with result 0 logs "GUI.SetViewContainer" with
    // pointerText(p) and "0".
    args.push_back(std::to_string(result));
    mHost.log().add(std::string("GUI.") + operation, std::move(args));
    return result;
}

AAX_Result GuiDriver::initialize(IACFUnknown* controller)
{
    return logged("Initialize", mGui ? mGui->Initialize(controller) : ACF_E_POINTER);
}

AAX_Result GuiDriver::attach(IACFUnknown* viewContainer)
{
    return logged("SetViewContainer", mGui ? mGui->SetViewContainer(viewContainer) : ACF_E_POINTER,
                  {pointerText(viewContainer)});
}

AAX_Result GuiDriver::detach()
{
    // Logged under attach's name; only the null pointer's text tells the two apart.
    return logged("SetViewContainer", mGui ? mGui->SetViewContainer(nullptr) : ACF_E_POINTER,
                  {pointerText(nullptr)});
}

AAX_Result GuiDriver::viewSize(AAX_Point& size)
{
    // The GUI fills in the size; with no GUI interface it is left as the caller gave it.
    return logged("GetViewSize", mGui ? mGui->GetViewSize(&size) : ACF_E_POINTER);
}

AAX_Result GuiDriver::uninitialize()
{
    return logged("Uninitialize", mGui ? mGui->Uninitialize() : ACF_E_POINTER);
}

} // namespace corvale::host
