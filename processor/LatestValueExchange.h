#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Hands the newest of a series of values from writers to one reader without
// locks, allocations or waiting (a triple buffer). The reader always gets a
// complete value, never one a writer is still filling in.
//
// Writers must be serialised by the caller (one at a time); the reader is a
// single thread. T must be trivially copyable.
template <typename T>
class LatestValueExchange
{
public:
    explicit LatestValueExchange(const T& initial = T{}) { slots.fill(initial); }

    // Writer side: the slot to fill in, then publish() it.
    T& back() noexcept { return slots[backIndex]; }

    void publish() noexcept
    {
        const auto previous = middle.exchange(backIndex | freshFlag, std::memory_order_acq_rel);
        backIndex = previous & indexMask;
    }

    // Reader side: takes the newest published value if there is one the
    // reader has not taken yet. Returns true when current() changed.
    bool takeNewest() noexcept
    {
        if ((middle.load(std::memory_order_relaxed) & freshFlag) == 0)
            return false;
        const auto previous = middle.exchange(frontIndex, std::memory_order_acq_rel);
        frontIndex = previous & indexMask;
        return true;
    }

    const T& current() const noexcept { return slots[frontIndex]; }

private:
    static constexpr std::uint32_t indexMask = 0x3;
    static constexpr std::uint32_t freshFlag = 0x4;

    std::array<T, 3> slots{};
    std::uint32_t backIndex = 0;              // owned by the writers
    std::atomic<std::uint32_t> middle{1};     // shared
    alignas(64) std::uint32_t frontIndex = 2; // owned by the reader
};
