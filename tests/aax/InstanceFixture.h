#pragma once
// A host stand-in with one instance's controller, as the host hands it to
// the plug-in; the test's reference goes before the ledger is checked.

#include "LibraryFixture.h"

#include "InstanceObjects.h"

class InstanceFixture : public LibraryFixture
{
protected:
    InstanceFixture() : controller(new corvale::host::Controller(host)) { controller->AddRef(); }

    void TearDown() override
    {
        if (controller != nullptr)
            std::exchange(controller, nullptr)->Release();
        LibraryFixture::TearDown();
    }

    IACFUnknown* controllerUnknown() { return controller->asUnknown(); }

    // Switches each listed interface on or off.
    void enable(std::initializer_list<std::pair<const acfIID*, bool>> interfaces)
    {
        for (const auto& [iid, on] : interfaces)
            host.setInterfaceEnabled(*iid, on);
    }

    corvale::host::Controller* controller;
};
