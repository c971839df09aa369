#pragma once
#include <cstdint>

// How a panel or dialog comes in and goes out.
enum class AnimationStyle : int32_t { Pop = 0, LeftSlide = 1, RightSlide = 2 };
