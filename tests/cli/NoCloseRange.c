// Preloaded into a program (LD_PRELOAD), makes close_range fail with ENOSYS,
// as on a kernel older than Linux 5.9, which has no such call.
#define _GNU_SOURCE
#include <errno.h>
#include <unistd.h>

int close_range(unsigned int first, unsigned int last, int flags)
{
    (void)first;
    (void)last;
    (void)flags;
    errno = ENOSYS;
    return -1;
}
