/*
 * Declares the engine's core types without defining them, so headers that only name them through
 * pointers or references need not include their definitions.
 */
#pragma once

namespace engine {

class Object;
class GameObject;
class Component;
class Transform;
class Routine;
class Coroutine;
class Engine;
class FrameLoop;
class SceneManager;
class Time;
class Log;
struct Scene;
template <class T>
class WeakRef;
template <class T>
class Ref;
template <class... Args>
class Delegate;
template <class... Args>
class Event;
class Subscription;
class Subscriptions;
template <class T>
class Result;

}  // namespace engine
