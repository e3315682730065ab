#pragma once
// The tests' effect-parameters object (TestEffect.h) driven by the host
// stand-in: the host holds it, initialises it with its own controller and
// answers its set-value requests.

#include "LibraryFixture.h"
#include "TestEffect.h"

#include "EffectInstance.h"

#include <memory>
#include <string>
#include <vector>

class EffectFixture : public LibraryFixture
{
protected:
    EffectFixture() { AAX_CHostServices::Set(host.unknown()); }

    void TearDown() override
    {
        for (auto* parameter : effect->extra)
            delete parameter;
        effect->extra.clear();
        instance.reset(); // the host's last reference deletes the object
        LibraryFixture::TearDown();
    }

    std::vector<corvale::host::Call> calls(const std::string& name) const { return host.log().named(name); }
    size_t count(const std::string& name) const { return host.log().count(name); }

    TestEffect* effect = new TestEffect;
    std::unique_ptr<corvale::host::EffectInstance> instance =
        std::make_unique<corvale::host::EffectInstance>(host, effect->GetPrivateUnknown());
};
