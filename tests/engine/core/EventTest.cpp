/*
 * Pins down how events keep and call their delegates, and how subscriptions take them off again.
 * Adding and removing go by delegate equality: object plus method, function, shared origin for
 * lambdas, or key. A raise works on the list as it stood at its start, so handlers may change the
 * event while they run. A Subscription removes its own delegate when it is reset or goes out of
 * scope, and may outlive its event.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <thread>

#include "Probe.h"

using engine::Delegate;
using engine::Event;

namespace {

// Shared by the handlers below, so a test clears it just before each raise whose calls it
// compares.
std::string trace;

// The mark tells two objects of the same class apart in the trace, and Other gives a second method
// to test equality against.
struct Listener {
    char mark;
    void On() { trace += mark; }
    void Other() { trace += '?'; }
};

void FreeA() {
    trace += 'f';
}

TEST(EventTest, AddAndRemoveFollowTheMulticastRules) {
    Listener a{'a'}, b{'b'};
    const auto lambda = [] { trace += 'l'; };
    // Copies of this one delegate are equal to each other. Wrapping the same lambda again, as the
    // steps that pass it directly do, makes a delegate that is not equal to it.
    const Delegate<> sharedLambda = lambda;
    struct Step {
        bool add;
        Delegate<> d;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string expected;
    };
    // The expected string is the trace of one raise after all steps. In the second case a, b, a
    // loses its last a and gives "ab"; taking out the first would give "ba". In the lambda case
    // the first removal finds no equal delegate, and the last one takes out the shared delegate,
    // so a single "l" is left.
    const std::vector<Case> cases = {
        {"a delegate added twice runs twice",
         {{true, {&a, &Listener::On}}, {true, {&a, &Listener::On}}},
         "aa"},
        {"remove takes out the last equal one",
         {{true, {&a, &Listener::On}},
          {true, {&b, &Listener::On}},
          {true, {&a, &Listener::On}},
          {false, {&a, &Listener::On}}},
         "ab"},
        {"removing an absent delegate leaves the rest",
         {{true, {&a, &Listener::On}}, {true, {&b, &Listener::On}}, {false, {&a, &Listener::Other}}},
         "ab"},
        {"the same method of another object is another delegate",
         {{true, {&a, &Listener::On}}, {false, {&b, &Listener::On}}},
         "a"},
        {"free functions compare by function", {{true, FreeA}, {true, FreeA}, {false, FreeA}}, "f"},
        {"a lambda is equal only to copies of its delegate",
         {{true, sharedLambda}, {false, lambda}, {true, lambda}, {false, sharedLambda}},
         "l"},
        {"a keyed delegate is equal to any with the same key",
         {{true, Delegate<>::Keyed(&a, [] { trace += 'k'; })}, {false, Delegate<>::Keyed(&a, [] {})}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> event;
        for (const Step& step : c.steps) {
            if (step.add) {
                event += step.d;
            } else {
                event -= step.d;
            }
        }
        trace.clear();
        event.Raise();
        EXPECT_EQ(trace, c.expected);
    }
}

TEST(EventTest, RaiseCallsTheListAsItWasWhenTheRaiseBegan) {
    Event<int> event;
    std::vector<std::string> log;
    // Kept under a name so that the handler below can remove an equal delegate.
    Delegate<int> second = [&](int v) { log.push_back("second " + std::to_string(v)); };
    // The first raise still reaches second, though it has just been removed, and does not reach
    // the new handler. The second raise runs first and the "late" handler from raise 1, but not
    // the one it adds itself.
    event += [&](int v) {
        log.push_back("first " + std::to_string(v));
        event -= second;
        event += [&](int w) { log.push_back("late " + std::to_string(w)); };
    };
    event += second;
    event.Raise(1);
    event.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second 1", "first 2", "late 2"}));
}

class Handler : public engine::Component {
    ENGINE_COMPONENT(Handler)

public:
    void On() { ++calls; }
    int calls = 0;
};

using EventObjectTest = EngineTest;

TEST_F(EventObjectTest, AHandlerOfADestroyedComponentIsNotCalled) {
    static Event<> event;
    // A static event keeps its delegates if the test is repeated in the same process, so it starts
    // by emptying it.
    event.Clear();
    auto* handler = engine::GameObject::Create("h")->AddComponent<Handler>();
    event += {handler, &Handler::On};
    event.Raise();
    EXPECT_EQ(handler->calls, 1);
    engine::Object::Destroy(handler->gameObject());
    engine::Engine::AdvanceFrames(1);
    event.Raise();  // would touch freed memory if the delegate held a plain pointer
    // The raise skips the dead handler but leaves its delegate in the list.
    EXPECT_EQ(event.Count(), 1u);
}

TEST(EventTest, AddAndRemoveFromTwoThreadsLoseNothing) {
    constexpr int kPerThread = 500;
    Event<> event;
    // Sized up front so that the element addresses stay put; each address serves as a unique key,
    // and the values are not used.
    std::vector<int> keys(2 * kPerThread);
    auto work = [&](int first) {
        // Each thread adds its delegates, then removes every second one of its own.
        for (int i = first; i < first + kPerThread; ++i) event += Delegate<>::Keyed(&keys[i], [] {});
        // Both ranges start at an even index (0 and 500), so the even keys go and the 500 odd ones
        // stay, 250 from each thread. This relies on kPerThread being even.
        for (int i = first; i < first + kPerThread; i += 2) event -= Delegate<>::Keyed(&keys[i], [] {});
    };
    std::thread one(work, 0);
    std::thread two(work, kPerThread);
    one.join();
    two.join();
    EXPECT_EQ(event.Count(), static_cast<size_t>(kPerThread));
    // The total alone could hide a wrong survivor, so each odd key is removed in turn and must
    // lower the count by exactly one.
    for (int i = 1; i < 2 * kPerThread; i += 2) {
        Event<>& e = event;
        size_t before = e.Count();
        e -= Delegate<>::Keyed(&keys[i], [] {});
        ASSERT_EQ(e.Count(), before - 1) << "delegate " << i << " was lost";
    }
}

TEST(EventTest, ACopiedEventStartsEmpty) {
    Event<> event;
    event += [] {};
    Event<> copy = event;
    EXPECT_EQ(copy.Count(), 0u);
    EXPECT_EQ(event.Count(), 1u);
}

TEST(SubscriptionTest, ItTakesOutItsOwnDelegateAndNoOtherEqualOne) {
    Listener a{'a'}, b{'b'};
    Event<> event;
    event += {&a, &Listener::On};
    {
        // Equal to the delegate added by hand above, so both run and the trace has two a's before
        // the b.
        engine::Subscription mine = event.Subscribe({&a, &Listener::On});
        event += {&b, &Listener::On};
        trace.clear();
        event.Raise();
        EXPECT_EQ(trace, "aab");
    }
    trace.clear();
    event.Raise();
    EXPECT_EQ(trace, "ab");  // the one added by hand, before it, stays
}

TEST(SubscriptionTest, MovingHandsTheDelegateOnAndResettingTwiceRemovesOnce) {
    Event<int> event;
    int sum = 0;
    engine::Subscription first(event, [&](int v) { sum += v; });
    // Moving leaves the source empty, so one delegate is still on the event and the sum grows once
    // per raise.
    engine::Subscription second = std::move(first);
    EXPECT_FALSE(first);
    first.Reset();  // moved from: nothing to remove
    event.Raise(1);
    EXPECT_EQ(sum, 1);

    engine::Subscription third;
    third = std::move(second);
    third.Reset();
    third.Reset();
    event.Raise(10);
    EXPECT_EQ(sum, 1);
    EXPECT_EQ(event.Count(), 0u);
}

TEST(SubscriptionTest, SubscriptionsEndTogetherAndACopyHoldsNone) {
    Event<> first;
    Event<int> second;
    // One group can hold subscriptions to events with different signatures.
    engine::Subscriptions all;
    all += first.Subscribe([] {});
    all += second.Subscribe([](int) {});
    {
        // If a copy shared the subscriptions, its end at the closing brace would remove them; the
        // count of 2 afterwards shows that it does not.
        engine::Subscriptions copy = all;
        EXPECT_TRUE(copy.empty());
        copy = all;
        EXPECT_TRUE(copy.empty());
    }
    EXPECT_EQ(first.Count() + second.Count(), 2u);
    all.Clear();
    EXPECT_EQ(first.Count() + second.Count(), 0u);
    EXPECT_TRUE(all.empty());
}

TEST(SubscriptionTest, OutlivingItsEventIsHarmless) {
    engine::Subscription kept;
    {
        Event<> event;
        kept = event.Subscribe([] {});
        Event<> copy = event;  // a copy is another event: the subscription is not on it
        EXPECT_EQ(copy.Count(), 0u);
    }
    // The end of the event does not empty the subscription; it reads true until it is reset.
    EXPECT_TRUE(kept);
    kept.Reset();  // the event is gone: nothing to touch
    EXPECT_FALSE(kept);
}

TEST(SubscriptionTest, RemovalDuringARaiseTakesEffectFromTheNextRaise) {
    Event<> event;
    std::string log;
    // Declared ahead of first because that handler captures it by reference, and filled in before
    // the first raise.
    engine::Subscription second;
    engine::Subscription first = event.Subscribe([&] {
        log += '1';
        first.Reset();   // itself
        second.Reset();  // the one after it in this raise
    });
    second = event.Subscribe([&] { log += '2'; });
    event.Raise();
    event.Raise();
    // The first raise calls both handlers even though the first one removes both, and the second
    // raise finds an empty list.
    EXPECT_EQ(log, "12");
    EXPECT_EQ(event.Count(), 0u);
}

}  // namespace
