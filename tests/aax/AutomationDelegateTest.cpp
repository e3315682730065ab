// The automation delegate: what a parameter sends the host, by the
// interfaces the host's controller answers.

#include "InstanceFixture.h"

#include "AAX_Errors.h"
#include "AAX_VAutomationDelegate.h"

#include <array>
#include <string>

using AutomationDelegate = InstanceFixture;

namespace
{
// Every operation once; the results in slot order.
std::vector<AAX_Result> callEach(AAX_IAutomationDelegate& delegate)
{
    AAX_CBoolean touched = 7;
    // Braced list elements are evaluated left to right, so the calls reach the host in the order
    // the results are listed.
    return {delegate.RegisterParameter("Gain"),        delegate.UnregisterParameter("Gain"),
            delegate.PostSetValueRequest("Gain", 0.7), delegate.PostCurrentValue("Gain", 0.25),
            delegate.PostTouchRequest("Gain"),         delegate.PostReleaseRequest("Gain"),
            delegate.GetTouchState("Gain", &touched),  delegate.ParameterNameChanged("Gain")};
}
} // namespace

TEST_F(AutomationDelegate, AnswersByTheInterfacesTheControllerOffers)
{
    struct Case
    {
        // delegate and controllerV2 choose which interfaces the host answers; held is the number
        // of host references the delegate keeps while alive.
        bool delegate, controllerV2;
        AAX_Result automation, nameChanged;
        int64_t held;
    };
    // clang-format off
    const Case cases[] = {
        {true,  true,  AAX_SUCCESS,           AAX_SUCCESS,             2},
        {true,  false, AAX_SUCCESS,           AAX_ERROR_UNIMPLEMENTED, 1},
        {false, true,  AAX_ERROR_NULL_OBJECT, AAX_SUCCESS,             1},
        {false, false, AAX_ERROR_NULL_OBJECT, AAX_ERROR_UNIMPLEMENTED, 0},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "delegate " << c.delegate << ", controller V2 " << c.controllerV2);
        // Set before construction: the references are counted right after the delegate is built,
        // so that is when it asks the host for its interfaces.
        enable({{&IID_IAAXAutomationDelegateV1, c.delegate}, {&IID_IAAXControllerV2, c.controllerV2}});
        host.log().clear();
        // The fixture holds references of its own, so only the change is compared.
        const int64_t before = host.ledger().outstandingReferences();
        {
            AAX_VAutomationDelegate delegate(controllerUnknown());
            EXPECT_EQ(host.ledger().outstandingReferences() - before, c.held);
            // The seven automation calls depend only on the delegate interface, the name change
            // only on the controller's second version.
            const std::vector<AAX_Result> expected{c.automation, c.automation, c.automation, c.automation,
                                                   c.automation, c.automation, c.automation, c.nameChanged};
            EXPECT_EQ(callEach(delegate), expected);
        }
        // Destroying the delegate must drop exactly the references it took.
        EXPECT_EQ(host.ledger().outstandingReferences(), before) << "one release per interface held";

        std::vector<std::string> calls;
        // Keeps the operation calls and the controller notification, dropping the QueryInterface
        // entries from construction.
        for (const auto& call : host.log().all())
            if ((call.name.rfind("AutomationDelegate.", 0) == 0 &&
                 call.name != "AutomationDelegate.QueryInterface") ||
                call.name == "Controller.SendNotification")
                calls.push_back(call.name);
        const std::vector<std::string> delegateCalls{
            "AutomationDelegate.RegisterParameter",   "AutomationDelegate.UnregisterParameter",
            "AutomationDelegate.PostSetValueRequest", "AutomationDelegate.PostCurrentValue",
            "AutomationDelegate.PostTouchRequest",    "AutomationDelegate.PostReleaseRequest",
            "AutomationDelegate.GetTouchState"};
        // The name change goes to the controller's SendNotification, so it is logged only when
        // that interface is answered.
        std::vector<std::string> expectedCalls = c.delegate ? delegateCalls : std::vector<std::string>{};
        if (c.controllerV2)
            expectedCalls.push_back("Controller.SendNotification");
        EXPECT_EQ(calls, expectedCalls);
    }
}

TEST_F(AutomationDelegate, WithoutControllerEveryOperationFallsBack)
{
    // With a null controller nothing is queried or called on the host, and every call returns its
    // fallback result.
    AAX_VAutomationDelegate delegate(nullptr);
    const std::vector<AAX_Result> expected{
        AAX_ERROR_NULL_OBJECT, AAX_ERROR_NULL_OBJECT, AAX_ERROR_NULL_OBJECT, AAX_ERROR_NULL_OBJECT,
        AAX_ERROR_NULL_OBJECT, AAX_ERROR_NULL_OBJECT, AAX_ERROR_NULL_OBJECT, AAX_ERROR_UNIMPLEMENTED};
    EXPECT_EQ(callEach(delegate), expected);
    EXPECT_TRUE(host.log().all().empty());
}

TEST_F(AutomationDelegate, PassesArgumentsAndTheHostsAnswersOn)
{
    AAX_VAutomationDelegate delegate(controllerUnknown());
    // Scripted results come back to the caller unchanged.
    host.scriptResult("AutomationDelegate.PostSetValueRequest", -7);
    host.scriptResult("Controller.SendNotification", -8);
    EXPECT_EQ(delegate.PostSetValueRequest("Freq1", 0.5), -7);
    EXPECT_EQ(delegate.ParameterNameChanged("Freq1"), -8);
    const auto request = host.log().named("AutomationDelegate.PostSetValueRequest");
    ASSERT_EQ(request.size(), 1u);
    // The double argument is logged as "0.500000".
    EXPECT_EQ(request[0].args, (std::vector<std::string>{"Freq1", "0.500000"}));
}

TEST_F(AutomationDelegate, NameChangeSendsTheIdentifierWithItsTerminator)
{
    AAX_VAutomationDelegate delegate(controllerUnknown());
    // The identifier's bytes stand alone, so reading past them is caught.
    std::array<char, 32> unterminated;
    unterminated.fill('x');
    // 31 characters and the terminator make 32 bytes, the longest identifier sent; 40 characters,
    // or 32 bytes with no terminator, are refused.
    const std::string longest(31, 'a');
    const std::string tooLong(40, 'b');

    struct Case
    {
        const char* label;
        const char* identifier;
        AAX_Result result;
        const char* sent; // nullptr when nothing is sent
        // The size sent is the text length plus its terminator: "Gain" gives 5, 31 characters give
        // 32.
        const char* size;
    };
    const Case cases[] = {
        {"short", "Gain", AAX_SUCCESS, "Gain", "5"},
        {"31 characters", longest.c_str(), AAX_SUCCESS, longest.c_str(), "32"},
        {"empty", "", AAX_ERROR_INVALID_PARAMETER_ID, nullptr, nullptr},
        {"32 bytes without terminator", unterminated.data(), AAX_ERROR_INVALID_PARAMETER_ID, nullptr,
         nullptr},
        {"40 characters", tooLong.c_str(), AAX_ERROR_INVALID_PARAMETER_ID, nullptr, nullptr},
        {"null", nullptr, AAX_ERROR_INVALID_PARAMETER_ID, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        host.log().clear();
        // A refused identifier returns AAX_ERROR_INVALID_PARAMETER_ID and sends nothing.
        EXPECT_EQ(delegate.ParameterNameChanged(c.identifier), c.result);
        const auto sent = host.log().named("Controller.SendNotification");
        if (c.sent == nullptr)
        {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        // 'AXpn'; the logged data holds the terminator too.
        EXPECT_EQ(sent[0].args,
                  (std::vector<std::string>{std::to_string(0x4158706E),
                                            std::string(c.sent) + std::string(1, '\0'), c.size}));
    }
}
