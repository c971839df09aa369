/*
 * Covers how UnityEvent keeps its listeners: removal by equality, clearing the list, and copies
 * that start empty.
 */
#include "engine/ui/UnityEvent.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct Listener {
    void OnClick() { log += "m"; }
    std::string log;
};

TEST(UnityEvent, RemoveListenerTakesOutEveryEqualListener) {
    Listener listener;
    UnityEvent<> onClick;
    onClick.AddListener({&listener, &Listener::OnClick});
    onClick.AddListener({&listener, &Listener::OnClick});
    // Wrapped once and kept, so that the same listener can be handed to RemoveListener later. An
    // object and method pair needs no such variable, as two built separately compare equal.
    auto lambda = UnityEvent<>::Listener([&] { listener.log += "l"; });
    onClick.AddListener(lambda);
    onClick.RemoveListener({&listener, &Listener::OnClick});
    onClick.Invoke();
    EXPECT_EQ(listener.log, "l");
    onClick.RemoveListener(lambda);
    EXPECT_EQ(onClick.GetListenerCount(), 0u);
}

TEST(UnityEvent, RemoveAllListenersEmptiesTheList) {
    int calls = 0;
    UnityEvent<int> onValueChanged;
    onValueChanged.AddListener([&](int v) { calls += v; });
    onValueChanged.Invoke(2);
    onValueChanged.RemoveAllListeners();
    // Had the listener survived, calls would be 2 + 5 = 7.
    onValueChanged.Invoke(5);
    EXPECT_EQ(calls, 2);
}

TEST(UnityEvent, ACopyStartsWithoutListeners) {
    UnityEvent<> original;
    original.AddListener([] {});
    UnityEvent<> copy = original;
    EXPECT_EQ(copy.GetListenerCount(), 0u);
    EXPECT_EQ(original.GetListenerCount(), 1u);
}

}  // namespace
}  // namespace engine
