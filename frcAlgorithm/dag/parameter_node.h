#pragma once

#include "frcAlgorithm/common/log.h"
#include "frcAlgorithm/dag/algo_base.h"

template <class... Pointers>
constexpr bool AllSet(Pointers... pointers)
{
    return ((pointers != nullptr) && ...);
}

// A node that works on a record of parameters, set between runs. It owns nothing that they point to.
// `Params::IsValid()` says which records it takes.
template <class Params>
class CParameterNode : public CAlgoBaseImpl {
public:
    using CAlgoBaseImpl::CAlgoBaseImpl;

    // A refused record leaves the earlier one in place.
    int SetParameter(const Params& params)
    {
        if (!params.IsValid()) return FRC_FAIL(FRC_ERR_GENERAL, "set para is error!\n");
        mParams = params;
        return FRC_OK;
    }

protected:
    Params mParams{};
};
