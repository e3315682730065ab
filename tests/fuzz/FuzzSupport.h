#pragma once
// What the fuzz targets share: a failed invariant stops the run with a
// message (libFuzzer then keeps the input as a crash artifact), and a target
// started with CORVALE_FUZZ_WRITE_SEEDS=<dir> writes its seed inputs into
// that folder and exits instead of fuzzing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace corvale::fuzz
{

using Bytes = std::vector<std::uint8_t>;

// Stops the process when an invariant does not hold.
inline void require(bool holds, const std::string& what)
{
    if (holds)
        return;
    std::fprintf(stderr, "\n*** invariant broken: %s\n", what.c_str());
    std::abort();
}

// Seeds are written on request only; see above.
class SeedWriter
{
public:
    SeedWriter() : mDirectory(readDirectory()) {}

    bool requested() const noexcept { return !mDirectory.empty(); }

    void write(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(mDirectory + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        require(static_cast<bool>(out), "writing seed " + name + " into " + mDirectory);
    }

private:
    static std::string readDirectory()
    {
        const char* directory = std::getenv("CORVALE_FUZZ_WRITE_SEEDS");
        return directory != nullptr ? directory : "";
    }

    std::string mDirectory;
};

// The state of a target that keeps one between inputs (a loaded plug-in, an
// instance): made once by LLVMFuzzerInitialize and never destroyed, like a
// host that runs until it is killed. A target's type has
// `writeSeeds(const SeedWriter&)` and `run(const uint8_t*, size_t)`.
template <typename Target>
Target*& targetState() noexcept
{
    static Target* target = nullptr;
    return target;
}

template <typename Target>
void startTarget()
{
    targetState<Target>() = new Target;
    const SeedWriter seeds;
    if (seeds.requested())
    {
        targetState<Target>()->writeSeeds(seeds);
        std::exit(0);
    }
}

} // namespace corvale::fuzz

// libFuzzer's two entry points for a target of the type above.
#define CORVALE_FUZZ_TARGET(Target)                                                                          \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        corvale::fuzz::startTarget<Target>();                                                                \
        return 0;                                                                                            \
    }                                                                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)                        \
    {                                                                                                        \
        corvale::fuzz::targetState<Target>()->run(data, size);                                               \
        return 0;                                                                                            \
    }
