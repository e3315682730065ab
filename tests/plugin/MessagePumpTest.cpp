// The host's TimerWakeup services the plug-in's framework messages once per
// call: the messages pending when the call begins run, what they post runs at
// the next call, so every call returns. Driven through the test build of the
// plug-in that posts messages into its own copy of the framework.

#include "HostFixture.h"

#include "HostSession.h"
#include "InstanceView.h"
#include "probe/MessageProbe.h"

#include "AAX_Errors.h"

#include <dlfcn.h>

#include <memory>

using corvale::host::HostSession;
using corvale::host::InstanceView;

class MessagePump : public HostFixture
{
protected:
    void SetUp() override
    {
        session = std::make_unique<HostSession>(host, CORVALE_MESSAGE_PROBE_AAXDLL);
        ASSERT_EQ(session->startup(), 0);
        ASSERT_EQ(session->registerPlugin(), 0);
        view = std::make_unique<InstanceView>(host, *session);
        void* const library = dlopen(CORVALE_MESSAGE_PROBE_AAXDLL, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        postMessages =
            reinterpret_cast<CorvaleProbePostMessages>(dlsym(library, CORVALE_PROBE_POST_MESSAGES));
        dlclose(library);
        ASSERT_NE(postMessages, nullptr);
    }

    void TearDown() override
    {
        view.reset();
        if (session)
        {
            EXPECT_EQ(session->close(), 0) << "objects still alive";
        }
        session.reset();
        HostFixture::TearDown();
    }

    AAX_Result guiWakeUp() { return view->gui().gui()->TimerWakeup(); }
    AAX_Result effectWakeUp() { return view->effect()->TimerWakeup(); }

    // The messages' counters outlive the session, and with it the plug-in's
    // framework and its queue.
    std::atomic<int32_t> reposted{0};
    std::atomic<int32_t> repostsLeft{0};
    std::atomic<int32_t> once{0};
    std::atomic<int32_t> noReposts{0};

    std::unique_ptr<HostSession> session;
    std::unique_ptr<InstanceView> view;
    CorvaleProbePostMessages postMessages = nullptr;
};

// One message posts itself again whenever it runs (within a budget far
// beyond the wake-ups here, so that a pump that runs messages until none is
// left fails this test rather than hanging it); behind it wait more messages
// than the framework's queue keeps bytes for in its socket (128). Each
// wake-up, the GUI's or the effect's, runs the first message once and
// returns; the others all run at the first wake-up and never again, and the
// re-posted message is still seen waiting at each later one. Once it stops
// posting, its last run is the last.
TEST_F(MessagePump, EachWakeUpRunsWhatWasPendingAndReturns)
{
    constexpr int32_t kBudget = 10000;
    repostsLeft = kBudget;
    ASSERT_EQ(postMessages(1, &reposted, &repostsLeft), 1);
    ASSERT_EQ(postMessages(200, &once, &noReposts), 200);

    for (int32_t wakeUp = 1; wakeUp <= 6; ++wakeUp)
    {
        SCOPED_TRACE(wakeUp);
        ASSERT_EQ(wakeUp % 2 == 1 ? guiWakeUp() : effectWakeUp(), AAX_SUCCESS);
        ASSERT_EQ(reposted.load(), wakeUp);
        EXPECT_EQ(once.load(), 200);
    }

    // A message posted between wake-ups runs at the next one beside the
    // re-posted one.
    ASSERT_EQ(postMessages(1, &once, &noReposts), 1);
    ASSERT_EQ(guiWakeUp(), AAX_SUCCESS);
    EXPECT_EQ(reposted.load(), 7);
    EXPECT_EQ(once.load(), 201);

    repostsLeft = 0;
    ASSERT_EQ(effectWakeUp(), AAX_SUCCESS);
    ASSERT_EQ(guiWakeUp(), AAX_SUCCESS);
    EXPECT_EQ(reposted.load(), 8);
    EXPECT_EQ(once.load(), 201);
}
