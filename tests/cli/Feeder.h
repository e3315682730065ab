#pragma once
// Bytes fed to a command by a thread of the test's, as `cat FILE |` feeds
// one.

#include <string>
#include <thread>

// Feeds bytes through a pipe whose read end the command takes as its
// standard input, or through a named pipe that the command opens, and then
// closes it. A command that stops reading ends the feed: the thread blocks
// SIGPIPE, which would end the tests, and takes EPIPE. Nothing keeps the
// thread waiting once end() is called: it opens a named pipe only when a
// reader has it open, and writes only when the pipe has room.
class Feeder
{
public:
    // Through a pipe.
    explicit Feeder(std::string bytes);
    // Through a named pipe that it makes at `fifo` (a failure when it
    // cannot).
    Feeder(const std::string& fifo, std::string bytes);
    ~Feeder();
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    // The pipe's read end, for the command's standard input; -1 for a named
    // pipe.
    int readEnd() const { return mRead; }
    // Once the command has it: a command that ends unread then ends the feed.
    void closeReadEnd();

    // Once the command has ended: stops the feed where it is and waits for
    // the thread. Whether the bytes had a reader: a pipe's always have; a
    // named pipe's once it was opened.
    bool end();

private:
    void feed(int fd, const std::string& fifo);
    // Waits for `ms` at most for end(); true when it was called.
    bool ended(int ms) const;

    std::string mBytes;
    int mRead = -1;
    int mEnd = -1; // an eventfd that end() signals
    bool mOpened = false;
    std::thread mThread;
};
