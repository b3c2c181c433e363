/*
 * Exercises the order in which the engine creates, steps, switches off and destroys objects and
 * components, and the events, transforms and look-ups tied to that. Tests act on a fresh engine
 * between frames and move it on with Frames(n), at 1/60 s a frame. The order checks let small
 * components append to a shared journal and compare the whole list, so a missing, extra or
 * misplaced call fails alike. Where a test calls Object::Destroy matters: between frames it takes
 * effect at once, while from an Update the object lives on until the frame's destruction step.
 */
#include <gmock/gmock.h>

#include <functional>

#include "CoreFixture.h"
#include "engine/core/Event.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

using namespace engine;
using ::testing::ElementsAre;

using Lifecycle = CoreFixture;

// Awake and OnEnable come as a pair per component, parent before child, and are over when
// Instantiate returns. Start waits for the next frame, which leaves the caller time to set fields.
TEST_F(Lifecycle, InstantiateRunsCreationThenEnableThenStartBeforeFirstUpdate) {
    auto& j = journal;
    Template t{"Prefabs/Thing", [&](GameObject& root) {
                   root.AddComponent<Journal>(&j, "a");
                   GameObject* child = GameObject::Create("child");
                   child->transform().SetParent(&root.transform(), false);
                   child->AddComponent<Journal>(&j, "b");
               }};
    GameObject* go = Instantiate(t, Vector3(1, 2, 3), Quaternion::identity);
    // Fields set right after instantiate are seen by Start.
    go->GetComponent<Journal>()->startNote = "configured";
    // Set on "a" alone, so "b" is updated too but writes nothing; the second list therefore has
    // b.Start and no b.Update.
    go->GetComponent<Journal>()->logUpdates = true;
    EXPECT_THAT(j, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"));
    EXPECT_EQ(go->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(go->name(), "Thing(Clone)");
    // Drops the creation entries, so the next expectation covers the frame alone.
    j.clear();
    Frames(1);
    EXPECT_THAT(j, ElementsAre("a.Start:configured", "b.Start", "a.Update", "a.LateUpdate"));
}

// The component is added before the object is switched off, yet no Awake is journalled:
// BuildObject holds creation back until the callback has returned and then finds the object
// inactive.
TEST_F(Lifecycle, InactiveObjectDefersCreationUntilActivated) {
    auto& j = journal;
    GameObject* go = BuildObject("obj", [&](GameObject& o) {
        o.AddComponent<Journal>(&j);
        o.SetActive(false);
    });
    Frames(2);
    EXPECT_TRUE(j.empty());
    go->SetActive(true);
    Frames(1);
    // The second round off and on comes after Start has run, so it may add only OnDisable and
    // OnEnable; a repeated Awake or Start would lengthen the list.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_THAT(j, ElementsAre("obj.Awake", "obj.OnEnable", "obj.Start", "obj.OnDisable", "obj.OnEnable"));
}

// Unlike an inactive object, an active one with a disabled component still gets Awake at creation.
// OnEnable follows inside the SetEnabled(true) call itself, but Start needs the next frame and
// runs once, however often the component is toggled afterwards.
TEST_F(Lifecycle, DisabledComponentIsAwakenedButNotStartedUntilEnabled) {
    auto& j = journal;
    Journal* c = nullptr;
    BuildObject("obj", [&](GameObject& o) {
        c = o.AddComponent<Journal>(&j);
        c->SetEnabled(false);
    });
    Frames(1);
    EXPECT_THAT(j, ElementsAre("obj.Awake"));
    c->SetEnabled(true);
    EXPECT_THAT(j, ElementsAre("obj.Awake", "obj.OnEnable"));
    Frames(1);
    c->SetEnabled(false);
    c->SetEnabled(true);
    Frames(1);
    EXPECT_THAT(j, ElementsAre("obj.Awake", "obj.OnEnable", "obj.Start", "obj.OnDisable", "obj.OnEnable"));
}

TEST_F(Lifecycle, DestroyIsDeferredAndHandlesReadAbsentAfterTheDestructionStep) {
    struct Probe : Component {};
    GameObject* go = GameObject::Create("victim");
    Probe* probe = go->AddComponent<Probe>();
    Ref<GameObject> handle(go);
    Ref<Probe> probeHandle(probe);

    // Destroys its target from within Update and notes at once what the handle and the object say.
    // The notes must be taken here, because by the time Frames(1) returns the destruction step has
    // already cleared the handle.
    struct Killer : Component {
        Ref<GameObject> target;
        bool liveAfterDestroyCall = false;
        bool destroyingAfterCall = false;
        void Update() override {
            if (!target) return;
            Object::Destroy(target.Get());
            liveAfterDestroyCall = static_cast<bool>(target);
            destroyingAfterCall = target->IsDestroying();
        }
    };
    Killer* killer = GameObject::Create("killer")->AddComponent<Killer>();
    killer->target = handle;
    Frames(1);
    EXPECT_TRUE(killer->liveAfterDestroyCall);  // still live for the rest of the frame
    EXPECT_TRUE(killer->destroyingAfterCall);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(probeHandle);
    EXPECT_EQ(handle.Get(), nullptr);
    // A dead handle gives null from Get and false as a condition, but going through the arrow
    // throws instead of following a null pointer.
    EXPECT_THROW((void)handle->name(), MissingReferenceException);
}

// A component may still reach its own object through a handle in OnDestroy; handles turn absent
// only after that call. The result goes to a local through a pointer, since the component is gone
// when the test looks.
TEST_F(Lifecycle, OwnHandleResolvesDuringDestructionStep) {
    struct Probe : Component {
        Ref<GameObject>* self = nullptr;
        bool* seen = nullptr;
        void OnDestroy() override { *seen = static_cast<bool>(*self); }
    };
    Ref<GameObject> self;
    bool seen = false;
    GameObject* go = GameObject::Create("victim");
    self = go;
    auto* p = go->AddComponent<Probe>();
    p->self = &self;
    p->seen = &seen;
    Object::Destroy(go);  // outside a frame: runs at once
    EXPECT_TRUE(seen);
    EXPECT_FALSE(self);
}

// The delay is 0.5 s of game time. After 0.45 s the parent must still be there, and after about
// 0.55 s in total both handles must be empty, although Destroy was never called on the child.
TEST_F(Lifecycle, DelayedDestroyWaitsGameTimeAndChildrenGoWithParent) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform());
    Ref<GameObject> p(parent), c(child);
    Object::Destroy(parent, 0.5f);
    RunSeconds(engine, 0.45f, kFrame);
    EXPECT_TRUE(p);
    RunSeconds(engine, 0.1f, kFrame);
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
}

// Subscribing with an object ties the handler to that object's life. Destroying "a" ends its calls
// without an Unsubscribe, while the handler without an owner stays until its id is removed: 1
// reaches a, b and free, 2 reaches b and free, 3 reaches b alone.
TEST_F(Lifecycle, DestroyedSubscriberIsNeverCalled) {
    Event<int> ev;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    std::vector<std::string> calls;
    ev.Subscribe(*a, [&](int v) { calls.push_back("a" + std::to_string(v)); });
    ev.Subscribe(*b, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    auto free = ev.Subscribe([&](int v) { calls.push_back("free" + std::to_string(v)); });
    ev.Invoke(1);
    Object::Destroy(a);
    ev.Invoke(2);
    ev.Unsubscribe(free);
    ev.Invoke(3);
    EXPECT_THAT(calls, ElementsAre("a1", "b1", "free1", "b2", "free2", "b3"));
    EXPECT_EQ(ev.SubscriberCount(), 1u);
}

// A removal counts within the running Invoke, an addition from the next one on. In the first
// Invoke, "first" removes "second" before its turn and adds a handler that is not yet called. In
// the second, that handler runs once, while the further one added in that round waits again.
TEST_F(Lifecycle, HandlersAddedOrRemovedDuringInvokeTakeEffectNextTime) {
    Event<> ev;
    std::vector<std::string> calls;
    // Declared ahead of the first handler, which captures it by reference; the real id is filled
    // in only after "second" has been subscribed.
    SubscriptionId second = 0;
    ev.Subscribe([&] {
        calls.push_back("first");
        ev.Unsubscribe(second);
        ev.Subscribe([&] { calls.push_back("added"); });
    });
    second = ev.Subscribe([&] { calls.push_back("second"); });
    ev.Invoke();
    ev.Invoke();
    EXPECT_THAT(calls, ElementsAre("first", "first", "added"));
}

// The ids tell the place in the tree: 0 for the root, i*10 and i*10+1 for the two marks on child
// i, i*100 for the grandchild below it. Depth-first order thus reads 0, 10, 11, 100, 20 and so on,
// each child's subtree being finished before its next sibling.
TEST_F(Lifecycle, TraversalOrderIsCreationOrderIncludingInactive) {
    struct Mark : Component {
        explicit Mark(int id) : id(id) {}
        int id;
    };
    GameObject* root = BuildObject("root", [](GameObject& r) {
        r.AddComponent<Mark>(0);
        for (int i = 1; i <= 3; ++i) {
            GameObject* c = GameObject::Create("c" + std::to_string(i));
            c->transform().SetParent(&r.transform(), false);
            c->AddComponent<Mark>(i * 10);
            c->AddComponent<Mark>(i * 10 + 1);
            if (i == 2) c->SetActive(false);
            GameObject* g = GameObject::Create("g" + std::to_string(i));
            g->transform().SetParent(&c->transform(), false);
            g->AddComponent<Mark>(i * 100);
        }
    });
    auto ids = [](const std::vector<Mark*>& v) {
        std::vector<int> out;
        for (auto* m : v) out.push_back(m->id);
        return out;
    };
    EXPECT_THAT(ids(root->GetComponentsInChildren<Mark>(true)), ElementsAre(0, 10, 11, 100, 20, 21, 200, 30, 31, 300));
    // Leaving out inactive objects drops 200 along with 20 and 21: g2 is itself switched on, but
    // its parent c2 is not.
    EXPECT_THAT(ids(root->GetComponentsInChildren<Mark>(false)), ElementsAre(0, 10, 11, 100, 30, 31, 300));
    EXPECT_EQ(root->transform().Find("c2/g2")->gameObject().name(), "g2");
    EXPECT_EQ(root->transform().Find("c9"), nullptr);
    EXPECT_EQ(FindObjectOfType<Mark>()->id, 0);
    // The search upwards starts at the object itself, so g3 finds its own mark 300 and not the 30
    // on its parent.
    EXPECT_EQ(root->transform().Find("c3/g3")->gameObject().GetComponentInParent<Mark>()->id, 300);
}

TEST_F(Lifecycle, ContactsReachDisabledComponents) {
    struct Sensor : Component {
        int enters = 0;
        void OnTriggerEnter(Collider&) override { ++enters; }
    };
    GameObject* go = GameObject::Create("sensor");
    auto* a = go->AddComponent<Sensor>();
    auto* b = go->AddComponent<Sensor>();
    b->SetEnabled(false);
    DispatchTriggerEnter(*go, *reinterpret_cast<Collider*>(go));  // only forwarded, never read
    EXPECT_EQ(a->enters, 1);
    EXPECT_EQ(b->enters, 1);
}

// With true the world pose is kept and the local one worked out. The child stands (0,0,5) from a
// parent turned +90 degrees about up, and undoing that turn gives local (-5,0,0). With false the
// local pose is kept and the world one changes.
TEST_F(Lifecycle, SetParentKeepsOrResetsWorldPose) {
    GameObject* parent = GameObject::Create("p");
    parent->transform().SetPosition(Vector3(10, 0, 0));
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    GameObject* child = GameObject::Create("c");
    child->transform().SetPosition(Vector3(10, 0, 5));
    child->transform().SetParent(&parent->transform(), true);
    EXPECT_EQ(child->transform().position(), Vector3(10, 0, 5));
    EXPECT_EQ(child->transform().localPosition(), Vector3(-5, 0, 0));
    GameObject* other = GameObject::Create("o");
    other->transform().SetLocalPosition(Vector3(0, 0, 1));
    other->transform().SetParent(&parent->transform(), false);
    // Local (0,0,1) under a parent turned +90 about up points along +x.
    EXPECT_EQ(other->transform().position(), Vector3(11, 0, 0));
    EXPECT_EQ(parent->transform().InverseTransformPoint(Vector3(11, 0, 0)), Vector3(0, 0, 1));
}

// The object "h" is inactive by itself, so it must stay silent both when the parent goes off and
// when it comes back. The child's own flag stays true throughout, which is why switching the
// parent on is enough to enable it again.
TEST_F(Lifecycle, DeactivatingParentDisablesSubtreeOnce) {
    auto& j = journal;
    GameObject* parent = GameObject::Create("p");
    parent->AddComponent<Journal>(&j);
    GameObject* child = GameObject::Create("c");
    child->transform().SetParent(&parent->transform());
    child->AddComponent<Journal>(&j);
    GameObject* hidden = GameObject::Create("h");
    hidden->transform().SetParent(&parent->transform());
    hidden->SetActive(false);
    hidden->AddComponent<Journal>(&j);
    j.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    EXPECT_THAT(j, ElementsAre("p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"));
}

// Objects and components must not share an id either, hence the comparison of "a" with the
// component sitting on it.
TEST_F(Lifecycle, InstanceIdsAreNegativeAndUnique) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto& j = journal;
    auto* c = a->AddComponent<Journal>(&j);
    EXPECT_LT(a->GetInstanceID(), 0);
    EXPECT_LT(c->GetInstanceID(), 0);
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    EXPECT_NE(a->GetInstanceID(), c->GetInstanceID());
    EXPECT_EQ(c->TypeName(), "Journal");
}

TEST_F(Lifecycle, PauseAndQuitReachEnabledComponentsOfActiveObjectsOnce) {
    struct Listener : Component {
        std::vector<std::string>* out = nullptr;
        void OnApplicationPause(bool paused) override {
            out->push_back(gameObject().name() + (paused ? ".pause" : ".resume"));
        }
        void OnApplicationQuit() override { out->push_back(gameObject().name() + ".quit"); }
    };
    // Returns the listener so that the caller can switch off the component or its object in the
    // same statement, before the engine sends anything.
    auto add = [&](const char* name) {
        auto* l = GameObject::Create(name)->AddComponent<Listener>();
        l->out = &journal;
        return l;
    };
    add("on");
    add("disabled")->SetEnabled(false);
    add("inactive")->gameObject().SetActive(false);
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    engine.Quit();
    // The repeated call must not send a second ".quit".
    engine.Quit();
    EXPECT_THAT(journal, ElementsAre("on.pause", "on.resume", "on.quit"));
    EXPECT_TRUE(engine.isQuitting());
}

namespace {
// Counts the frames it was stepped in; the frame count of the engine says which.
struct StepCounter : Component {
    int updates = 0, lateUpdates = 0, fixedUpdates = 0;
    // Stays -1 until the first Update, so a component that was never stepped can be told from one
    // stepped in a real frame.
    long long lastUpdateFrame = -1;
    void Update() override {
        ++updates;
        lastUpdateFrame = Time::frameCount();
    }
    void LateUpdate() override { ++lateUpdates; }
    void FixedUpdate() override { ++fixedUpdates; }
};
}  // namespace

// Four ways of stopping a component, run in turn on the same one, so each case also depends on the
// one before having restored it. The count goes from 1 to 3, 5, 7 and 9, two frames being added
// per case after switching on.
TEST_F(Lifecycle, UpdatesFollowTheObjectAndItsParentsAsTheyAreSwitchedOnAndOff) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform());
    GameObject* inactiveParent = GameObject::Create("inactiveParent");
    inactiveParent->SetActive(false);
    auto* counter = child->AddComponent<StepCounter>();
    Frames(1);
    ASSERT_EQ(counter->updates, 1);

    struct Case {
        const char* what;
        std::function<void()> off, on;
    };
    const std::vector<Case> cases = {
        {"component disabled", [&] { counter->SetEnabled(false); }, [&] { counter->SetEnabled(true); }},
        {"object deactivated", [&] { child->SetActive(false); }, [&] { child->SetActive(true); }},
        {"parent deactivated", [&] { parent->SetActive(false); }, [&] { parent->SetActive(true); }},
        {"moved under an inactive parent", [&] { child->transform().SetParent(&inactiveParent->transform()); },
         [&] { child->transform().SetParent(&parent->transform()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = counter->updates;
        c.off();
        Frames(2);
        EXPECT_EQ(counter->updates, before);
        // LateUpdate is held against the Update count, which works because the two counts rise
        // together in each frame the component is stepped.
        EXPECT_EQ(counter->lateUpdates, before);
        c.on();
        Frames(2);
        EXPECT_EQ(counter->updates, before + 2);
        EXPECT_EQ(counter->lateUpdates, before + 2);
    }
}

// Frames count from 1. The counter is stepped in frames 1 and 2; in frame 3 the switcher, created
// earlier, turns off the parent before the counter's turn. Adding the counter before the switcher
// would let it have a third update.
TEST_F(Lifecycle, ObjectSwitchedOffByAnEarlierComponentIsNotSteppedLaterInTheSameFrame) {
    struct Switcher : Component {
        GameObject* target = nullptr;
        void Update() override {
            if (Time::frameCount() == 3) target->SetActive(false);
        }
    };
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform());
    auto* switcher = GameObject::Create("switcher")->AddComponent<Switcher>();
    switcher->target = parent;
    auto* counter = child->AddComponent<StepCounter>();  // after the switcher in the call order
    Frames(4);
    EXPECT_EQ(counter->lastUpdateFrame, 2);
    EXPECT_EQ(counter->updates, 2);
}

TEST_F(Lifecycle, UnderChurnEveryLiveComponentIsSteppedOnceAFrameAndTheObjectListStaysInOrder) {
    // Objects destroyed (during the frame) and made every frame, and some switched off and on,
    // so the engine's lists are emptied in places and compacted several times along the way.
    struct Killer : Component {
        std::vector<Ref<GameObject>> targets;
        void Update() override {
            for (auto& t : targets) Object::Destroy(t.Get());
            targets.clear();
        }
    };
    auto* killer = GameObject::Create("killer")->AddComponent<Killer>();
    // Pairs an object's handle with a raw pointer to its counter. The pointer may be used only
    // while the handle is live, as it does not notice the destruction.
    struct Tracked {
        Ref<GameObject> object;
        StepCounter* counter;
        int expected;  // updates it must have had
    };
    std::vector<Tracked> tracked;
    int made = 0;
    auto make = [&] {
        GameObject* o = GameObject::Create("o" + std::to_string(made++));
        tracked.push_back({o, o->AddComponent<StepCounter>(), 0});
    };
    for (int i = 0; i < 60; ++i) make();
    for (int frame = 0; frame < 40; ++frame) {
        // Steps of 13 pick three different objects out of 60; frame 0 takes 0, 13 and 26. Three
        // are destroyed and three made per frame, so the list holds 60 whenever this loop starts.
        for (int k = 0; k < 3; ++k)
            killer->targets.push_back(tracked[static_cast<std::size_t>((frame * 7 + k * 13) % tracked.size())].object);
        // Still stepped in the frame they are destroyed in.
        for (auto& t : tracked)
            if (t.object->activeInHierarchy()) ++t.expected;
        Frames(1);
        // Has to come before the counts are compared, because the counters of destroyed objects
        // are gone with them. Erasing keeps the rest in order, so the list stays in creation order
        // for the final comparison.
        std::erase_if(tracked, [](const Tracked& t) { return !t.object; });
        for (const auto& t : tracked) {
            ASSERT_EQ(t.counter->updates, t.expected) << t.object->name() << " in frame " << frame;
            ASSERT_EQ(t.counter->lateUpdates, t.expected) << t.object->name() << " in frame " << frame;
        }
        for (int k = 0; k < 3; ++k) make();
        // Switches one object per frame, on in frames divisible by 3 and off in the others. It
        // happens after the comparison, so it shows in the expected counts from the next frame on.
        tracked[static_cast<std::size_t>(frame * 5 % tracked.size())].object->SetActive(frame % 3 == 0);
    }
    ASSERT_LT(tracked.size(), 60u + 3u * 40u);  // some were destroyed

    std::vector<GameObject*> listed;
    for (const auto& o : engine.objects()) listed.push_back(o.get());
    // The killer was created before the tracked objects, so it must head the engine's list.
    std::vector<GameObject*> live{&killer->gameObject()};
    for (const auto& t : tracked) live.push_back(t.object.Get());
    EXPECT_EQ(listed, live);  // creation order, without the destroyed ones
    EXPECT_EQ(engine.objectCount(), live.size());
    EXPECT_EQ(FindGameObject(tracked.back().object->name()), tracked.back().object.Get());
}

// Each Destroy returns only when the next object's whole destruction is over, so the ".done"
// entries come in reverse: c, b, a. The last link has no next object, which ends the nesting.
TEST_F(Lifecycle, DestroyOutsideAFrameFromOnDestroyRunsEveryDestructionStep) {
    struct Chain : Component {
        std::vector<std::string>* out = nullptr;
        GameObject* next = nullptr;
        void OnDestroy() override {
            out->push_back(name() + ".OnDestroy");
            if (next) Object::Destroy(next);  // outside a frame: at once, inside this step
            out->push_back(name() + ".done");
        }
    };
    std::vector<Ref<GameObject>> handles;
    std::vector<Chain*> chain;
    for (const char* n : {"a", "b", "c"}) {
        GameObject* o = GameObject::Create(n);
        handles.emplace_back(o);
        chain.push_back(o->AddComponent<Chain>());
        chain.back()->out = &journal;
    }
    chain[0]->next = handles[1].Get();
    chain[1]->next = handles[2].Get();
    Object::Destroy(handles[0].Get());
    EXPECT_THAT(journal, ElementsAre("a.OnDestroy", "b.OnDestroy", "c.OnDestroy", "c.done", "b.done", "a.done"));
    for (const auto& h : handles) EXPECT_FALSE(h);
    EXPECT_EQ(engine.objectCount(), 0u);
}

namespace {
// A second base before and after the component base, so the looked-up part sits at an offset
// of either sign from the component.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 0;
};
// The component base comes first here and second in TaggedBefore; swapping the bases in either
// would leave one sign of the offset untested.
struct TaggedAfter : Component, Tagged {
    explicit TaggedAfter(int t) { tag = t; }
};
struct TaggedBefore : Tagged, Component {
    explicit TaggedBefore(int t) { tag = t; }
};
// Also counts as a TaggedAfter, so a look-up for that class must still succeed through this one
// when the plain TaggedAfter has been destroyed.
struct Special : TaggedAfter {
    using TaggedAfter::TaggedAfter;
};
struct Counting : EngineSystem {};
struct Other : EngineSystem {};
}  // namespace

TEST_F(Lifecycle, LookUpsByTypeFollowAddedAndDestroyedComponentsOfEveryClass) {
    auto tags = [](const std::vector<Tagged*>& v) {
        std::vector<int> out;
        for (const Tagged* t : v) out.push_back(t->tag);
        return out;
    };
    // Each look-up twice per object and on two objects of the same classes: the first answer
    // for a class is worked out, the later ones remembered.
    for (int round = 0; round < 2; ++round) {
        GameObject* go = GameObject::Create("tagged" + std::to_string(round));
        // Asked before anything is added, so an empty answer must not stick to the object once it
        // gets components.
        EXPECT_EQ(go->GetComponent<Tagged>(), nullptr);
        auto* before = go->AddComponent<TaggedBefore>(1);
        auto* after = go->AddComponent<TaggedAfter>(2);
        auto* special = go->AddComponent<Special>(3);
        for (int again = 0; again < 2; ++again) {
            // The cast moves the pointer to the Tagged part of the component, so the comparison
            // fails if the look-up returns the component's own address unadjusted.
            EXPECT_EQ(go->GetComponent<Tagged>(), static_cast<Tagged*>(before));
            EXPECT_THAT(tags(go->GetComponents<Tagged>()), ElementsAre(1, 2, 3));
            EXPECT_EQ(go->GetComponent<TaggedAfter>(), after);
            EXPECT_EQ(go->GetComponent<Special>(), special);
            EXPECT_EQ(go->GetComponent<TaggedBefore>(), before);
            EXPECT_EQ(go->GetComponent<Journal>(), nullptr);
        }
        Object::Destroy(before);
        Frames(1);
        EXPECT_EQ(go->GetComponent<Tagged>(), static_cast<Tagged*>(after));
        EXPECT_EQ(go->GetComponent<TaggedBefore>(), nullptr);
        Object::Destroy(after);
        Frames(1);
        EXPECT_EQ(go->GetComponent<TaggedAfter>(), special);
        EXPECT_THAT(tags(go->GetComponents<Tagged>()), ElementsAre(3));
        EXPECT_EQ(FindObjectOfType<Special>(), special);
        // Clears the scene for the second round, where FindObjectOfType must return that round's
        // Special and not this one.
        Object::Destroy(go);
        Frames(1);
    }
}

// The look-up that finds nothing comes first on purpose: a remembered "absent" would hide the
// system added right after it. The same is done for the second system type.
TEST_F(Lifecycle, SystemLookUpsSeeSystemsAddedAfterThem) {
    EXPECT_EQ(engine.GetSystem<Counting>(), nullptr);
    auto* counting = engine.AddSystem<Counting>();
    EXPECT_EQ(engine.GetSystem<Counting>(), counting);
    EXPECT_EQ(engine.GetSystem<Other>(), nullptr);
    auto* other = engine.AddSystem<Other>();
    EXPECT_EQ(engine.GetSystem<Other>(), other);
    EXPECT_EQ(engine.GetSystem<EngineSystem>(), counting);  // the first of a base, in order
    Engine second;
    EXPECT_EQ(second.GetSystem<Counting>(), nullptr);  // slots are per engine
    // Asked again after the other engine's empty answer, which must not have overwritten what this
    // engine knows.
    EXPECT_EQ(engine.GetSystem<Counting>(), counting);
}
