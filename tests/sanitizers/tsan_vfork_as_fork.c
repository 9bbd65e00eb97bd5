// Preloaded into ThreadSanitizer test runs (scripts/tsan). Qt starts child processes with
// clone(CLONE_VM | CLONE_VFORK); the sanitizer's clone hook then runs its after-fork code for the
// child inside the parent's memory, so the parent's thread stops tracking locks and the process
// later dies when it starts a thread. Such a clone is made a plain fork() here (which the
// sanitizer handles), with the process descriptor it asked for.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x00001000
#endif

typedef int (*CloneFn)(int (*)(void *), void *, int, void *, ...);

int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...) {
    va_list ap;
    va_start(ap, arg);
    pid_t *parentTid = va_arg(ap, pid_t *);
    void *tls = va_arg(ap, void *);
    pid_t *childTid = va_arg(ap, pid_t *);
    va_end(ap);
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(fn(arg));
        if (pid > 0 && (flags & CLONE_PIDFD))
            *(int *)parentTid = (int)syscall(SYS_pidfd_open, pid, 0);
        return pid;
    }
    static CloneFn next;
    if (!next)
        next = (CloneFn)dlsym(RTLD_NEXT, "clone");
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
