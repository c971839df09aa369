#pragma once

namespace engine {

enum class Ease;
enum class LoopType;
class Sequence;
class Tween;
class Tweens;

namespace detail {
class SequenceState;
class TweenState;
}  // namespace detail

}  // namespace engine
