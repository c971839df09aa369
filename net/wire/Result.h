#pragma once
#include "engine/core/Result.h"

namespace wire {

// The wire reports through the engine's one error convention: reading text from the network
// and deciphering it fail often and expectedly, so they return a value or the text of why.
template <class T>
using Result = engine::Result<T>;
using engine::Failure;

}  // namespace wire
