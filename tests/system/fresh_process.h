// The OpenCL runtime object is made once per process. Every test of this program therefore runs in a child, and
// the parent never touches the library.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

// Runs `host` in a child process and returns how that process ended, as waitpid gives it; -1 if there is no child.
template <class Host>
int ExitStatusOf(Host host)
{
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        host();
        _exit(EXIT_FAILURE);  // a host ends with exit, so this is not reached
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

// Fails unless `body` passes and the child then exits cleanly, static destructors included.
template <class Body>
void InFreshProcess(Body body)
{
    const bool failedBefore = testing::Test::HasFailure();
    const int status = ExitStatusOf([&] {
        body();
        exit(testing::Test::HasFailure() && !failedBefore ? EXIT_FAILURE : EXIT_SUCCESS);
    });
    EXPECT_EQ(status, 0) << "wait status of the child"
                         << (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? ": its alarm ended a call that hung"
                                                                                : "");
}

constexpr int HOST_EXIT_CODE = 7;

// A test whose whole body runs in a fresh process.
#define FRESH_TEST(suite, name)      \
    static void suite##name();       \
    TEST(suite, name)                \
    {                                \
        InFreshProcess(suite##name); \
    }                                \
    static void suite##name()
