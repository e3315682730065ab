// The real plug-in library, loaded, started, registered and unloaded by the
// host stand-in.

#include "HostFixture.h"

#include "DescriptionHost.h"
#include "HostSession.h"

using corvale::host::descriptionHostOf;
using corvale::host::HostSession;

class Registration : public HostFixture
{
protected:
    void TearDown() override
    {
        session.reset();
        HostFixture::TearDown();
    }

    std::unique_ptr<HostSession> session = std::make_unique<HostSession>(host, CORVALE_PLUGIN_AAXDLL);
};

TEST_F(Registration, RegistersOneEffectWithTwoComponents)
{
    ASSERT_EQ(session->startup(), 0);
    ASSERT_EQ(session->registerPlugin(), 0);
    const auto& received = descriptionHostOf(host).received;
    EXPECT_EQ(received.manufacturerName, "Tarnwell");
    ASSERT_EQ(received.effects.size(), 1u);
    EXPECT_EQ(received.effects[0].id, "com.Tarnwell.Corvale");
    EXPECT_EQ(received.effects[0].components.size(), 2u);
    EXPECT_EQ(session->close(), 0);
}
