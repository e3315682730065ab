// The parameter registry: order, look-ups, ownership and the registration of
// parameters with the automation delegate.

#include "RecordingAutomationDelegate.h"

#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_CParameterManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A parameter that tells when it is deleted.
class TrackedParameter : public AAX_CParameter<float>
{
public:
    // Builds a float parameter named after its identifier, with default 0, a linear taper and a
    // three-digit number display. The optional flag lets a test see that the object was deleted
    // after it was handed to the manager, which then owns it.
    TrackedParameter(const char* id, bool* deleted = nullptr)
        : AAX_CParameter<float>(id, AAX_CString(id), 0.0f, AAX_CLinearTaperDelegate<float, 0>(),
                                AAX_CNumberDisplayDelegate<float, 3>(), true),
          mDeleted(deleted)
    {
    }
    ~TrackedParameter() override
    {
        // The flag is written only when one was passed, so parameters made without a flag can be
        // deleted with no effect.
        if (mDeleted != nullptr)
            *mDeleted = true;
    }

private:
    bool* mDeleted;
};
} // namespace

TEST(ParameterManager, IndexesFollowTheOrderOfAddition)
{
    AAX_CParameterManager manager;
    auto* a = new TrackedParameter("a");
    auto* b = new TrackedParameter("b");
    manager.AddParameter(a);
    manager.AddParameter(b);
    // A null pointer is expected to be skipped. It takes no index, so the count stays 2 and index
    // 2 finds nothing, just as -1 does.
    manager.AddParameter(nullptr);

    EXPECT_EQ(manager.NumParameters(), 2);
    EXPECT_EQ(manager.GetParameterIndex("a"), 0);
    EXPECT_EQ(manager.GetParameterIndex("b"), 1);
    EXPECT_EQ(manager.GetParameter(0), a);
    EXPECT_EQ(manager.GetParameter(1), b);
    EXPECT_EQ(manager.GetParameter(2), nullptr);
    EXPECT_EQ(manager.GetParameter(-1), nullptr);
    EXPECT_EQ(manager.GetParameterByID("b"), b);
    // The const overloads are checked against the same objects the mutable look-ups return.
    const AAX_CParameterManager& constManager = manager;
    EXPECT_EQ(constManager.GetParameterByID("a"), a);
    EXPECT_EQ(constManager.GetParameter(1), b);
}

TEST(ParameterManager, UnknownIdentifiersFindNothing)
{
    AAX_CParameterManager manager;
    manager.AddParameter(new TrackedParameter("lowClean"));
    // The identifiers are null, empty, one differing only in case, a prefix and a longer text. The
    // look-up is therefore expected to match the whole identifier exactly and by case. Null is
    // traced as "null" because streaming a null char pointer is undefined.
    for (const char* id : {static_cast<const char*>(nullptr), "", "LowClean", "lowClea", "lowCleanX"})
    {
        SCOPED_TRACE(id == nullptr ? "null" : id);
        EXPECT_EQ(manager.GetParameterByID(id), nullptr);
        EXPECT_EQ(manager.GetParameterIndex(id), -1);
    }
}

TEST(ParameterManager, DuplicateIdentifierIsRefusedAndDeleted)
{
    RecordingAutomationDelegate delegate;
    AAX_CParameterManager manager;
    manager.Initialize(&delegate);
    auto* first = new TrackedParameter("a");
    manager.AddParameter(first);
    bool duplicateDeleted = false;
    // The manager deletes a second parameter with an already used identifier at once, and it never
    // reaches the delegate.
    manager.AddParameter(new TrackedParameter("a", &duplicateDeleted));
    EXPECT_TRUE(duplicateDeleted);
    // Adding the registered pointer again must neither delete it nor register it a second time, so
    // the delegate still holds one line.
    manager.AddParameter(first);
    EXPECT_EQ(manager.NumParameters(), 1);
    EXPECT_EQ(manager.GetParameterByID("a"), first) << "the registered one stays, also when added again";
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"RegisterParameter a"}));
}

TEST(ParameterManager, RegistersWithTheDelegateAndUnregistersOnRemoval)
{
    RecordingAutomationDelegate delegate;
    AAX_CParameterManager manager;
    manager.Initialize(&delegate);
    bool aDeleted = false, bDeleted = false;
    manager.AddParameter(new TrackedParameter("a", &aDeleted));
    manager.AddParameter(new TrackedParameter("b", &bDeleted));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"RegisterParameter a", "RegisterParameter b"}));

    delegate.calls.clear();
    // The expected lines show that parameters are unregistered in the order they were added, and
    // the flags show each one deleted.
    manager.RemoveAllParameters();
    EXPECT_TRUE(aDeleted && bDeleted);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"UnregisterParameter a", "UnregisterParameter b"}));
    EXPECT_EQ(manager.NumParameters(), 0);
    EXPECT_EQ(manager.GetParameterByID("a"), nullptr);
    EXPECT_EQ(manager.GetParameterIndex("b"), -1);
    EXPECT_EQ(manager.GetParameter(0), nullptr);

    // Filled again, the stored delegate serves the new parameters; the
    // manager's destructor removes them.
    delegate.calls.clear();
    {
        // The manager goes out of scope at the closing brace, and its destruction unregisters "c"
        // with no explicit call.
        AAX_CParameterManager refilled;
        refilled.Initialize(&delegate);
        refilled.AddParameter(new TrackedParameter("c"));
    }
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"RegisterParameter c", "UnregisterParameter c"}));
}

TEST(ParameterManager, CutIdentifierIsFoundUnderItsShortText)
{
    AAX_CParameterManager manager;
    // The identifier is 35 characters. The stored one keeps only its first 31, the x's. The full
    // text then no longer matches, while the 31 x's find the parameter at index 0.
    const std::string longId = std::string(31, 'x') + "tail";
    manager.AddParameter(new TrackedParameter(longId.c_str()));
    EXPECT_EQ(manager.GetParameterByID(longId.c_str()), nullptr);
    EXPECT_EQ(manager.GetParameterIndex(longId.c_str()), -1);
    EXPECT_NE(manager.GetParameterByID(std::string(31, 'x').c_str()), nullptr);
    EXPECT_EQ(manager.GetParameterIndex(std::string(31, 'x').c_str()), 0);
}
