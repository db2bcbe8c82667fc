#pragma once

#include <cfenv>

#include "frcAlgorithm/common/non_copyable.h"

// Holds the calling thread to the default floating-point environment while it lives, and then gives back the one it
// had. The library's results must not depend on how its host rounds: every thread that computes for it, the host's
// own during a call included, computes in the default one.
class DefaultFloatEnvironment : NonCopyable {
public:
    DefaultFloatEnvironment()
    {
        fegetenv(&mSaved);
        fesetenv(FE_DFL_ENV);
    }
    ~DefaultFloatEnvironment() { fesetenv(&mSaved); }

private:
    fenv_t mSaved{};
};
