/*
 * Runs a thread that writes a string of bytes into a pipe or a named pipe, with an eventfd through
 * which end() tells that thread to stop. The constructors set up the write side and start feed().
 * feed() opens a named pipe when needed, then writes without blocking, waiting in poll on both the
 * pipe and the eventfd, so end() can interrupt it at any point. end() closes the test's copy of
 * the read end before it signals and joins.
 */
#include "Feeder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

Feeder::Feeder(std::string bytes) : mBytes(std::move(bytes)), mEnd(eventfd(0, EFD_CLOEXEC))
{
    int ends[2] = {-1, -1};
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
    // Clear of the standard descriptors, which a child's own replace.
    mRead = fcntl(ends[0], F_DUPFD_CLOEXEC, 3);
    ::close(ends[0]);
    // The write end goes to the thread, which closes it when the feed stops.
    mThread = std::thread([this, fd = ends[1]] { feed(fd, {}); });
}

Feeder::Feeder(const std::string& fifo, std::string bytes)
    : mBytes(std::move(bytes)), mEnd(eventfd(0, EFD_CLOEXEC))
{
    if (mkfifo(fifo.c_str(), 0600) != 0)
    {
        ADD_FAILURE() << "cannot make the named pipe " << fifo << ": " << std::strerror(errno);
        return;
    }
    mThread = std::thread([this, fifo] { feed(-1, fifo); });
}

Feeder::~Feeder()
{
    end();
    ::close(mEnd);
}

void Feeder::closeReadEnd()
{
    if (mRead >= 0)
        ::close(std::exchange(mRead, -1));
}

bool Feeder::end()
{
    closeReadEnd();
    // This is false when the named-pipe constructor failed and started no thread; end() then only
    // reports mOpened, which stays false.
    if (mThread.joinable())
    {
        const uint64_t one = 1;
        EXPECT_EQ(::write(mEnd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
        mThread.join();
    }
    return mOpened;
}

bool Feeder::ended(int ms) const
{
    pollfd end{mEnd, POLLIN, 0};
    // The eventfd is never read, so once end() has written to it, it stays readable and every
    // later wait returns at once.
    return poll(&end, 1, ms) == 1;
}

void Feeder::feed(int fd, const std::string& fifo)
{
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    // A named pipe opened for writing without waiting fails (ENXIO) until a
    // reader has it open.
    while (fd < 0)
    {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno != ENXIO && errno != EINTR)
        {
            ADD_FAILURE() << "cannot open the named pipe " << fifo << ": " << std::strerror(errno);
            return;
        }
        if (fd < 0 && ended(1))
            return;
    }
    mOpened = true;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (size_t done = 0; done < mBytes.size();)
    {
        const ssize_t n = ::write(fd, mBytes.data() + done, mBytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EAGAIN)
        {
            pollfd room[2] = {{fd, POLLOUT, 0}, {mEnd, POLLIN, 0}};
            // The end signal wins even when the pipe has room again at the same moment.
            if (poll(room, 2, -1) > 0 && room[1].revents != 0)
                break;
        }
        else if (!(n < 0 && errno == EINTR))
            break; // EPIPE: the reader has closed its end
    }
    ::close(fd);
}
