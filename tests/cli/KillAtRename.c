// Preloaded into a program (LD_PRELOAD), kills it (SIGKILL) at its first
// call that renames a file (rename, renameat, renameat2), as a crash or the
// out-of-memory killer could end it there: what a killed command leaves
// between making a file's name and moving it into place.
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

static int killed(void)
{
    kill(getpid(), SIGKILL);
    return -1;
}

int rename(const char* from, const char* to)
{
    (void)from;
    (void)to;
    return killed();
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    (void)fromFolder;
    (void)from;
    (void)toFolder;
    (void)to;
    return killed();
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    (void)fromFolder;
    (void)from;
    (void)toFolder;
    (void)to;
    (void)flags;
    return killed();
}
