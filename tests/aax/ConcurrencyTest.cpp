// Reference counts, the live-object count and traces from several threads
// at once (run under ThreadSanitizer).

#include "LibraryFixture.h"

#include "CACFUnknown.h"

#include <thread>
#include <vector>

namespace
{

// The smallest object with both counts: one long-lived instance is the shared target, and
// throwaway ones move the live-object count.
class Shared : public IACFUnknown, public CACFUnknown
{
public:
    ACF_DECLARE_STANDARD_UNKNOWN()
};

constexpr int kThreads = 4;
constexpr int kRounds = 2000;

// Runs work on kThreads threads, passing each its index 0 to 3, and joins them all before
// returning, so the caller's checks see every thread's effects.
template <class Work>
void onThreads(Work work)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&work, t] { work(t); });
    for (auto& thread : threads)
        thread.join();
}

} // namespace

TEST(ConcurrentReferences, AddRefAndReleaseFromManyThreadsKeepTheCount)
{
    const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
    auto* shared = new Shared;
    IACFUnknown* unknown = nullptr;
    // After this the only reference is the one QueryInterface took, so the count reads 1 at the
    // end and one Release deletes the object.
    ASSERT_EQ(shared->QueryInterface(IID_IACFUnknown, reinterpret_cast<void**>(&unknown)), ACF_OK);

    onThreads(
        [&](int)
        {
            for (int i = 0; i < kRounds; ++i)
            {
                unknown->AddRef();
                unknown->Release();
                delete new Shared; // the live count changes from every thread too
            }
        });
    // 4 threads times 2000 rounds make 8000 AddRef/Release pairs that must cancel exactly.
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
}

using ConcurrentTraces = LibraryFixture;

TEST_F(ConcurrentTraces, EveryTraceArrivesWhole)
{
    AAX_CHostServices::Set(host.unknown());
    onThreads(
        [](int t)
        {
            for (int i = 0; i < 200; ++i)
                AAX_CHostServices::Trace(1, "thread %d trace %d", t, i);
        });
    const auto calls = host.log().named("HostServices.Trace");
    // 4 threads times 200 is 800 entries; each must begin with its own prefix, so no message
    // arrived split or mixed with another.
    EXPECT_EQ(calls.size(), static_cast<size_t>(kThreads * 200));
    for (const auto& call : calls)
        EXPECT_EQ(call.args.at(1).rfind("thread ", 0), 0u);
}
