// Preloaded into a program (LD_PRELOAD), makes close_range fail with ENOSYS,
// as on a kernel older than Linux 5.9, which has no such call. Each call
// adds a line to the file that $CORVALE_CLOSE_RANGE_NOTES names, when set,
// so that a test can tell the stand-in was in effect.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

// Taken as the library is loaded: close_range is called between fork and
// exec, where only what a signal handler may call is safe, which getenv
// is not.
static const char* notes;

__attribute__((constructor)) static void takeNotesPath(void)
{
    notes = getenv("CORVALE_CLOSE_RANGE_NOTES");
}

int close_range(unsigned int first, unsigned int last, int flags)
{
    (void)first;
    (void)last;
    (void)flags;
    if (notes != NULL)
    {
        const int fd = open(notes, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            static const char line[] = "close_range\n";
            (void)!write(fd, line, sizeof line - 1);
            close(fd);
        }
    }
    errno = ENOSYS;
    return -1;
}
