#pragma once
// A host stand-in for tests that call the library in-process: the library's
// host services are dropped before the host's ledger is checked.

#include "HostFixture.h"

#include "AAX_CHostServices.h"

class LibraryFixture : public HostFixture
{
protected:
    void TearDown() override
    {
        AAX_CHostServices::Set(nullptr);
        HostFixture::TearDown();
    }

    // The texts of the traces the host received, in order.
    std::vector<std::string> traces() const
    {
        std::vector<std::string> texts;
        for (const auto& call : host.log().named("HostServices.Trace"))
            texts.push_back(call.args.at(1));
        return texts;
    }
};
