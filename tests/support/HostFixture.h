#pragma once
// A test with a fresh host stand-in whose reference ledger must be back to
// zero when the test ends.

#include "Host.h"

#include <gtest/gtest.h>

class HostFixture : public ::testing::Test
{
protected:
    void TearDown() override { expectLedgerClear(host); }

    static void expectLedgerClear(const corvale::host::Host& h)
    {
        EXPECT_EQ(h.ledger().outstandingReferences(), 0) << h.ledger().report();
        EXPECT_EQ(h.ledger().liveObjects(), 0u) << h.ledger().report();
    }

    corvale::host::Host host;
};
