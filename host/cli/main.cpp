// corvale-host: runs an AAX plug-in library's effect from the command line,
// as a host would: describes it, renders WAV files through it, and takes
// screenshots of its window.

#include "CommandOptions.h"
#include "ErrorReports.h"
#include "DescribeCommand.h"
#include "InterruptCleanup.h"
#include "FileIo.h"
#include "OutputFiles.h"
#include "RenderCommand.h"
#include "ScreenshotCommand.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using namespace corvale::host;

struct Command
{
    const char* name;
    const char* const& usage;
    // What the command does.
    const char* description;
    const std::vector<CommandOption>& options;
    int (*run)(const std::vector<std::string>&);
};

const Command kCommands[] = {
    {"describe", kDescribeUsage,
     "Prints what the plug-in library registers (its effects, their components and\n"
     "properties) and the parameters of one instance.\n",
     kDescribeOptions, runDescribeCommand},
    {"render", kRenderUsage,
     "Renders a mono or stereo WAV file through one instance of the plug-in and writes\n"
     "OUT.wav in the input's format (IN.wav - is standard input). OUT.wav and the --save\n"
     "file are written whole or not at all; neither may be the input, nor each other.\n",
     kRenderOptions, runRenderCommand},
    {"screenshot", kScreenshotUsage,
     "Writes the plug-in's window as a PNG of its view size, starting a virtual display\n"
     "(Xvfb) when there is none.\n",
     kScreenshotOptions, runScreenshotCommand},
};

void printUsage(FILE* to)
{
    std::fprintf(to, "usage: corvale-host COMMAND ...\n");
    for (const auto& command : kCommands)
        std::fprintf(to, "  %s\n", command.usage);
    std::fprintf(to, "corvale-host COMMAND --help describes a command; corvale-host --version prints the "
                     "version\n");
}

void printHelp(const Command& command)
{
    std::printf("usage: corvale-host %s\n\n%s\n", command.usage, command.description);
    const CommandOption* valued = nullptr; // the first option that takes a value
    for (const auto& option : command.options)
    {
        std::string label = std::string("--") + option.name;
        if (option.valueName != nullptr)
            label += std::string(" ") + option.valueName;
        std::printf("  %-16s  %s", label.c_str(), option.help);
        if (valued == nullptr && option.valueName != nullptr)
            valued = &option;
    }
    std::printf("  --help            prints this and exits\n"
                "  --                ends the options: the words after it are files, also those\n"
                "                    that begin with -\n\n"
                "Options may stand before, between or after the files, and an option's name may be\n"
                "cut short while it names no other option.");
    if (valued != nullptr)
        std::printf(" A value follows its option as the next\n"
                    "word or after = (--%s %s or --%s=%s).",
                    valued->name, valued->valueName, valued->name, valued->valueName);
    std::printf("\n\nExit status: 0 when done, 1 for a bad file, parameter name or value, or what the\n"
                "plug-in refuses (one line on standard error says why), 2 for a bad command line.\n");
}

// What the commands print on standard output, collected in memory while they
// run and written out at the end, where a failure is found with its reason:
// a script must not take a full disk for a description. (Printed to the C
// library's stream directly, it could fail in any flush of that stream, such
// as the C++ library's when the plug-in is unloaded, and leave no reason.)
//
// A closed pipe ends the process by SIGPIPE when the signal is at its
// default, as it ends other tools; when the process was started with SIGPIPE
// ignored, the write fails with EPIPE and is reported as any other failure.
class StandardOutput
{
public:
    // The GNU C library's stdout is a variable a program may set: printf and
    // the like then print into the memory stream. std::cout is not collected:
    // it keeps the stream it was made with, whose buffer goes out when it is
    // full, when std::cout is flushed (std::endl, std::flush), at each line
    // on a terminal, and else at the end, after the collected text.
    StandardOutput() noexcept : mStream(open_memstream(&mText, &mSize)), mProcessStream(stdout)
    {
        if (mStream != nullptr)
            stdout = mStream;
    }
    ~StandardOutput()
    {
        stopCollecting();
        std::free(mText);
    }
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Writes what was collected, flushes the process's own stream, and
    // answers the command's exit status, or kExitFailure, with one line on
    // standard error, when either fails. The line names the files the
    // command wrote (they stay).
    int writeOutAndAnswer(int status) noexcept
    {
        int error = stopCollecting() ? 0 : errno;
        if (error == 0)
            error = writeFully(STDOUT_FILENO, mText, mSize);
        // What went to the stream itself: through std::cout, or everything
        // when there was no memory to collect it.
        const bool failedBefore = std::ferror(stdout) != 0;
        errno = 0;
        const bool failed = error != 0 || std::fflush(stdout) != 0 || failedBefore;
        if (error == 0)
            error = errno;
        if (!failed)
            return status;
        const char* const separator = error != 0 ? ": " : "";
        const char* const reason = error != 0 ? std::strerror(error) : "";
        if (filesMovedIntoPlace().empty())
            std::fprintf(stderr, "corvale-host: cannot write standard output%s%s\n", separator, reason);
        else
            std::fprintf(stderr, "corvale-host: %s, but standard output could not be%s%s\n",
                         wereWritten(filesMovedIntoPlace()).c_str(), separator, reason);
        return status != 0 ? status : kExitFailure;
    }

private:
    // Ends the collecting and gives printf the process's stream again;
    // false (errno set) when the collected text is not whole.
    bool stopCollecting() noexcept
    {
        if (mStream == nullptr)
            return true;
        stdout = mProcessStream;
        return std::fclose(std::exchange(mStream, nullptr)) == 0;
    }

    char* mText = nullptr;
    size_t mSize = 0;
    FILE* mStream;
    FILE* const mProcessStream; // stdout as the process started
};

int run(int argc, char** argv)
{
    if (argc < 2)
    {
        printUsage(stderr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& command : kCommands)
        if (name == command.name)
        {
            if (asksForHelp(command.options, args))
            {
                printHelp(command);
                return 0;
            }
            return command.run(args);
        }
    if (name == "help" || name == "--help" || name == "-h")
    {
        printUsage(stdout);
        return 0;
    }
    if (name == "--version")
    {
        std::printf("corvale-host %s\n", CORVALE_HOST_VERSION);
        return 0;
    }
    std::fprintf(stderr, "corvale-host: unknown command \"%s\"\n", name.c_str());
    printUsage(stderr);
    return kExitUsage;
}
} // namespace

int main(int argc, char** argv)
{
    // A write past the file-size limit (ulimit -f) then fails with EFBIG and
    // is reported like a full disk, its temporary file removed. At its
    // default, SIGXFSZ would end the process without a word and leave that
    // file. Caught, not ignored, so that the programs the plug-in starts
    // have it at its default.
    replaceDefault(SIGXFSZ, doingNothing());
    StandardOutput output;
    return output.writeOutAndAnswer(run(argc, argv));
}
