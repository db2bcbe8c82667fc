/*
 * Replaces the program's global operator new and delete by forms over malloc and free, of which
 * one chosen allocation can fail. The array and nothrow forms of new end in the plain one, so an
 * allocation is counted once whichever form was called.
 */
#include "tests/support/failing_new.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int t_calls = 0;
thread_local int t_failing = 0;
// A count and not a flag, so that pauses may nest.
thread_local int t_pauses = 0;

bool NextNewFails()
{
    // Returns before the count goes up, so a paused call does not shift the number of the one that
    // is to fail.
    if (t_pauses > 0) return false;
    // After FailNthNew(2) the first call counts 1 and succeeds, the second counts 2 and fails, the
    // third counts 3 and succeeds. The count is at least 1 here, so 0 matches nothing.
    return ++t_calls == t_failing;
}

}  // namespace

void FailNthNew(int nth)
{
    t_calls = 0;
    t_failing = nth;
}

int NewCalls()
{
    return t_calls;
}

NewFailuresPaused::NewFailuresPaused()
{
    ++t_pauses;
}

NewFailuresPaused::~NewFailuresPaused()
{
    --t_pauses;
}

// The other forms of new and delete lead here, so that a failure reaches every one of them.
void* operator new(std::size_t size)
{
    // malloc(0) may return null, which would pass for a failure.
    void* const block = NextNewFails() ? nullptr : malloc(size != 0 ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void* block) noexcept
{
    free(block);
}

void operator delete(void* block, std::size_t /*size*/) noexcept
{
    free(block);
}

void operator delete[](void* block) noexcept
{
    free(block);
}

void operator delete[](void* block, std::size_t /*size*/) noexcept
{
    free(block);
}
