// Lets a test make one of the next calls of operator new fail, as an exhausted heap would. Only the calling
// thread's calls count, since start-up is made on it.
#pragma once

// The nth call of operator new from now on fails, once; 0 makes none fail.
void FailNthNew(int nth);
// Calls of operator new since the last FailNthNew.
int NewCalls();

// While it lives, this thread's calls are neither counted nor failed. For the test's stand-ins for the host and
// the driver, which the library calls, and which must not fail where the real ones would not.
struct NewFailuresPaused {
    NewFailuresPaused();
    ~NewFailuresPaused();
    NewFailuresPaused(const NewFailuresPaused&) = delete;
    NewFailuresPaused& operator=(const NewFailuresPaused&) = delete;
};
