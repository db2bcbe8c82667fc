/*
 * Applies each operation to the luma and both chroma planes together, so that a failure in one
 * leaves none in use.
 */
#include "frcAlgorithm/common/memory/frame.h"

bool Image420Memory::Realloc(const Point<int>& maxSize, int alignBytes)
{
    bool allocated = Y.Realloc(maxSize, alignBytes);
    for (auto* chroma : {&U, &V}) allocated &= chroma->Realloc(LevelSize(maxSize, 1), alignBytes);
    if (!allocated) Dealloc();
    return allocated;
}

bool Image420Memory::Resize(const Point<int>& size)
{
    if (Y.Resize(size) && U.Resize(LevelSize(size, 1)) && V.Resize(LevelSize(size, 1))) return true;
    // Planes resized before the failure would otherwise show the new size beside stale ones.
    for (auto* plane : {&Y, &U, &V}) plane->Clear();
    return false;
}

void Image420Memory::Dealloc()
{
    for (auto* plane : {&Y, &U, &V}) plane->Dealloc();
}
