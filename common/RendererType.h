#pragma once
#include <cstdint>

// The kind of target an image downloader shows its picture on.
enum class RendererType : int32_t { none = 0, uiImage = 1, renderer = 2 };
