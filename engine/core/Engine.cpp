/*
 * Runs the frame loop and owns the scene objects from registration to release. Each Step advances
 * the clock, then takes systems and components through fixed phases, and leaves destruction and
 * scene loads to the end, when no component pass is running. Components are reached through one
 * list per step kind, where removal leaves a hole that is closed later. Destruction has two
 * stages: hooks run and the life state is marked first, and memory is freed only when the
 * outermost drain has ended. The current phase decides whether a destroy or a plain scene load
 * happens at once (Idle) or waits for the end of the frame.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"

namespace engine {

using detail::RunGuarded;

namespace {
Engine* g_current = nullptr;

// Engines alive now: one made before another may be destroyed first, and the later one must
// not hand the current slot back to it.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> live;
    return live;
}

// Built on first use, so scenes can be registered from static initialisers in whatever order those
// run.
std::map<std::string, std::function<void()>>& SceneRegistry() {
    static std::map<std::string, std::function<void()>> registry;
    return registry;
}

// Slot lists are compacted once this share of them is empty, not on every removal.
bool Sparse(std::size_t empty, std::size_t size) { return empty > 0 && empty * 4 >= size; }
}  // namespace

// The shared life state is kept next to the raw pointer because the object may be destroyed and
// freed before the delay ends; life tells whether the pointer may still be followed.
struct Engine::DelayedDestroy {
    Object* object;
    std::shared_ptr<LifeState> life;
    double dueTime;
};

// A scene load waiting for the end of a Step. framesLeft matters for async loads only.
struct Engine::PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;  // null for a plain load
    int framesLeft = 0;
};

Engine::Engine() {
    _previous = g_current;
    g_current = this;
    LiveEngines().push_back(this);
    _activeScene = std::make_unique<Scene>();
    _activeScene->_name = "Untitled";
    _activeScene->_handle = _nextSceneHandle++;
    _activeScene->_loaded = true;
    _persistentScene = std::make_unique<Scene>();
    _persistentScene->_name = "DontDestroyOnLoad";
    _persistentScene->_handle = _nextSceneHandle++;
    _persistentScene->_loaded = true;
}

Engine::~Engine() {
    // Tear down as a scene unload would, so OnDestroy runs for everything still alive.
    _tasks.Clear();
    // Only roots are started here, as DestroyObjectNow takes the children along.
    for (auto& o : _objects)
        if (o && o->IsAlive() && !o->_transform.parent()) DestroyObjectNow(*o);
    // These lists hold raw pointers into _objects, so they are emptied before the objects are
    // freed.
    _deadObjects.clear();
    _objectsWithDeadComponents.clear();
    for (auto& list : _stepLists) list = StepList{};
    _objects.clear();
    _closingSystems = true;
    _systems.clear();
    Settings::FlushIfDirty();
    std::erase(LiveEngines(), this);
    // With engine A made before B, B has A as _previous. If A is destroyed first, it is no longer
    // in the live list, so destroying B leaves no current engine instead of a dangling pointer.
    if (g_current == this)
        g_current = std::find(LiveEngines().begin(), LiveEngines().end(), _previous) != LiveEngines().end() ? _previous
                                                                                                            : nullptr;
}

std::size_t Engine::NextSystemSlotIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

std::size_t Engine::NextSingletonSlotIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

// Makes another engine current for the lifetime of the scope. Scopes restore what they found, so
// nested ones must end in reverse order.
Engine::Scope::Scope(Engine& engine) : _saved(g_current) { g_current = &engine; }
Engine::Scope::~Scope() { g_current = _saved; }

// ---------------------------------------------------------------- frame

void Engine::RegisterComponent(Component& c) {
    static_assert(std::extent_v<decltype(c._stepSlots)> == std::extent_v<decltype(_stepLists)>);
    for (std::size_t step = 0; step < std::size(_stepLists); ++step) {
        StepList& list = _stepLists[step];
        // Taken before the push, so the slot equals the index the component is about to get.
        // Removal can then go straight to it without a search.
        c._stepSlots[step] = static_cast<std::uint32_t>(list.items.size());
        list.items.push_back(&c);
    }
}

void Engine::UnregisterComponent(Component& c) {
    for (std::size_t step = 0; step < std::size(_stepLists); ++step) {
        StepList& list = _stepLists[step];
        const std::size_t slot = c._stepSlots[step];
        // The slot may be out of date: a component dropped for not overriding a step keeps its old
        // number, and after compaction that place can belong to another one. Comparing the pointer
        // prevents removing the wrong component.
        if (slot < list.items.size() && list.items[slot] == &c) list.Drop(slot);
    }
}

// Leaves a null in place rather than erasing, so the slots stored in the other components stay
// right and a pass over the list can go on.
void Engine::StepList::Drop(std::size_t index) {
    if (!items[index]) return;
    items[index] = nullptr;
    ++holes;
}

void Engine::StepList::CompactIfSparse(std::size_t step) {
    // Compacts once a quarter of the list is holes: with 100 entries, 24 holes stay (96 < 100) and
    // 25 are closed. The cost of moving entries is thus spread over many removals.
    if (!Sparse(holes, items.size())) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < items.size(); ++r) {
        Component* c = items[r];
        if (!c) continue;
        // Every component that moves must learn its new place, or UnregisterComponent would no
        // longer find it. The order of the list is kept.
        c->_stepSlots[step] = static_cast<std::uint32_t>(w);
        items[w++] = c;
    }
    items.resize(w);
    holes = 0;
}

// One pass over the components for a step kind. The base version of a hook sets a skip flag, so a
// class that does not override it is called once and then leaves that list for good; the other two
// lists are not touched.
template <Engine::ComponentStep Step>
void Engine::RunComponentStep() {
    StepList& list = ListOf(Step);
    // Index loop: components added during the pass are appended and wait for their Start.
    const std::size_t count = list.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list.items[i];
        // The slot is read afresh for each turn, because an earlier component in the pass may have
        // disabled or removed this one.
        if (!c || !c->_runnable) continue;
        bool notOverridden = false;
        RunGuarded([&] {
            if constexpr (Step == ComponentStep::Update) {
                c->Update();
                notOverridden = c->_skipUpdate;
            } else if constexpr (Step == ComponentStep::FixedUpdate) {
                c->FixedUpdate();
                notOverridden = c->_skipFixedUpdate;
            } else {
                c->LateUpdate();
                notOverridden = c->_skipLateUpdate;
            }
        });
        // The slot is compared again, as the call itself may have changed the list.
        if (notOverridden && list.items[i] == c) list.Drop(i);
    }
    // Compaction waits until the pass is over, since moving entries during it would make the index
    // skip components.
    list.CompactIfSparse(static_cast<std::size_t>(Step));
}

// Advances the engine by one frame. The engine that was current before is put back at the end; if
// there was none, this one stays current.
void Engine::Step(float unscaledDeltaSeconds) {
    Engine* saved = g_current;
    g_current = this;
    if (unscaledDeltaSeconds < 0.0f) unscaledDeltaSeconds = 0.0f;

    _time.frameCount += 1;
    _time.unscaledDeltaTime = unscaledDeltaSeconds;
    // The cap applies before the scale: with a cap of 0.1 and a timeScale of 0.5, a 0.4 s frame
    // gives a deltaTime of 0.05, while the unscaled clocks still move by 0.4.
    _time.deltaTime = std::min(unscaledDeltaSeconds, Time::maximumDeltaTime) * _time.timeScale;
    _time.unscaledTime += unscaledDeltaSeconds;
    _time.realtime += unscaledDeltaSeconds;
    _time.time += _time.deltaTime;

    _phase = FramePhase::Input;
    for (auto& s : _systems) s->OnInput();

    AdvanceAsyncLoads();

    _phase = FramePhase::Start;
    RunPendingStarts();

    _phase = FramePhase::Fixed;
    RunFixedSteps();

    _phase = FramePhase::Start;
    // A second round, so components created or enabled during the fixed steps get their Start
    // before this frame's Update.
    RunPendingStarts();

    _phase = FramePhase::Update;
    RunComponentStep<ComponentStep::Update>();

    _phase = FramePhase::Tasks;
    _tasks.Run(_time, false);

    _phase = FramePhase::LateUpdate;
    RunComponentStep<ComponentStep::LateUpdate>();

    _phase = FramePhase::Render;
    for (auto& s : _systems) s->OnRender();

    _phase = FramePhase::EndOfFrame;
    _tasks.Run(_time, true);

    _phase = FramePhase::Destroy;
    ProcessDestroyQueue();
    _tasks.Purge();

    // Plain loads requested during the frame, and async loads allowed to activate.
    std::vector<PendingLoad> ready;
    // Loads that are ready are moved out of the list before they run, because a scene builder may
    // ask for another load. The phase is not Idle here, so that request is queued and waits for a
    // later Step.
    for (auto it = _pendingLoads.begin(); it != _pendingLoads.end();) {
        bool activate = !it->op || (it->framesLeft <= 0 && it->op->allowSceneActivation());
        if (activate) {
            ready.push_back(std::move(*it));
            it = _pendingLoads.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& load : ready) {
        PerformSceneLoad(load.name);
        if (load.op) {
            // Marked done only after the load, so whoever waits on the operation finds the new
            // scene in place.
            load.op->_progress = 1.0f;
            load.op->_done = true;
        }
    }

    Settings::FlushIfDirty();
    _phase = FramePhase::Idle;
    g_current = saved ? saved : this;
}

// Calls Start on components queued by ActivateComponent, once in the life of each.
void Engine::RunPendingStarts() {
    // Start may queue more (objects instantiated from Start): run until the queue settles.
    while (!_startQueue.empty()) {
        // The swap leaves an empty queue for Start to push to while the batch is walked, so the
        // loop's iterators stay valid.
        _startBatch.swap(_startQueue);
        for (Component* c : _startBatch) {
            c->_startQueued = false;
            if (c->_started || c->_destroyed || !c->IsAlive()) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again when enabled
            // Set before the call: a component that disables and enables itself inside Start is
            // then not queued a second time.
            c->_started = true;
            c->RefreshRunnable();
            RunGuarded([c] { c->Start(); });
        }
        _startBatch.clear();
    }
}

// Turns the variable frame time into steps of equal length and carries the rest over. With a step
// of 0.02 and a deltaTime of 0.05, two steps run and about 0.01 stays for the next frame.
void Engine::RunFixedSteps() {
    // A step of zero would never use up the accumulator, so none are run and no time is collected.
    if (_time.fixedDeltaTime <= 0.0f) return;
    _time.fixedAccumulator += _time.deltaTime;
    int steps = 0;
    const double step = _time.fixedDeltaTime;
    // The small tolerance lets a step run when rounding has left the sum a hair below the step
    // length.
    while (_time.fixedAccumulator + 1e-9 >= step && steps < _time.maxFixedStepsPerFrame) {
        _time.fixedAccumulator -= step;
        ++steps;
        _time.inFixedStep = true;
        RunComponentStep<ComponentStep::FixedUpdate>();
        for (auto& s : _systems) s->OnPhysicsStep(_time.fixedDeltaTime);
        for (auto& s : _systems) s->OnAfterPhysicsStep();
        _time.inFixedStep = false;
    }
    // When the limit is hit with more than a step still owed, the debt is dropped, so one slow
    // frame does not load the next ones with catch-up work. With a limit of 5, a step of 0.02 and
    // 0.3 s collected, 0.1 is simulated and the other 0.2 is discarded.
    if (steps == _time.maxFixedStepsPerFrame && _time.fixedAccumulator > step) _time.fixedAccumulator = 0.0;
}

// ---------------------------------------------------------------- life-cycle

void Engine::RegisterObject(std::unique_ptr<GameObject> object) {
    // Serials only grow and are appended in step with _objects, so _objectSerials is sorted and
    // its indices match. FreeDeadObjects relies on both for its binary search.
    object->_serial = _nextSerial++;
    _objectSerials.push_back(object->_serial);
    _objects.push_back(std::move(object));
}

void Engine::FreeDeadObjects() {
    if (_destroyDepth > 0) return;  // the outermost destruction step frees them
    for (GameObject* dead : _deadObjects) {
        auto it = std::lower_bound(_objectSerials.begin(), _objectSerials.end(), dead->_serial);
        if (it == _objectSerials.end() || *it != dead->_serial) continue;
        auto& slot = _objects[static_cast<std::size_t>(it - _objectSerials.begin())];
        if (!slot) continue;
        slot.reset();
        ++_freedObjectSlots;
    }
    _deadObjects.clear();
    if (Sparse(_freedObjectSlots, _objects.size())) CompactObjects();
    for (GameObject* o : _objectsWithDeadComponents) {
        std::erase_if(o->_components, [](const std::unique_ptr<Component>& c) { return c->_life->destroyed; });
        o->_hasDestroyedComponents = false;
    }
    _objectsWithDeadComponents.clear();
}

// Slides the remaining objects to the front in their old order. Objects and serials must move
// together, or the search by serial would reach the wrong object.
void Engine::CompactObjects() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < _objects.size(); ++r) {
        if (!_objects[r]) continue;
        if (w != r) {
            _objects[w] = std::move(_objects[r]);
            _objectSerials[w] = _objectSerials[r];
        }
        ++w;
    }
    _objects.resize(w);
    _objectSerials.resize(w);
    _freedObjectSlots = 0;
}

// Brings a component as far along Awake, OnEnable and the Start queue as its state allows. It can
// be called repeatedly, because each stage has a flag that is set before its hook runs, which also
// covers a hook that leads back here.
void Engine::ActivateComponent(Component& c) {
    GameObject& o = c.gameObject();
    // Objects still being built are passed over; their hooks run when the build ends.
    if (o._building || c._destroyed || !o._activeInHierarchy) return;
    if (!c._awoken) {
        c._awoken = true;
        // Awake needs an active object but not an enabled component, so a disabled one is still
        // awoken.
        RunGuarded([&c] { c.Awake(); });
        // Awake may have deactivated the object or disabled the component.
        if (!o._activeInHierarchy || c._destroyed) return;
    }
    if (c._enabled && !c._enableCalled) {
        c._enableCalled = true;
        RunGuarded([&c] { c.OnEnable(); });
    }
    // If OnEnable has switched the object off, the component is queued all the same;
    // RunPendingStarts then passes it over, and the next activation queues it again.
    if (c._enabled && !c._started && !c._startQueued) {
        c._startQueued = true;
        _startQueue.push_back(&c);
    }
}

void Engine::DeactivateComponent(Component& c) {
    // OnDisable runs only to match an earlier OnEnable. The flag is cleared before the call, so a
    // nested deactivation does not run it twice.
    if (!c._enableCalled) return;
    c._enableCalled = false;
    RunGuarded([&c] { c.OnDisable(); });
}

// Expects the active-in-hierarchy flags to be up to date, as it reads them to decide how far to
// go.
void Engine::ActivateSubtree(GameObject& o) {
    o._transform.NoteContentChanged();
    if (o._building || !o._activeInHierarchy || !o.IsAlive()) return;
    // An index loop, because Awake or OnEnable may add components to this object.
    for (std::size_t i = 0; i < o._components.size(); ++i) {
        ActivateComponent(*o._components[i]);
        if (!o._activeInHierarchy) return;
    }
    if (o._transform._children.empty()) return;
    auto children = o._transform._children;  // a step may re-parent
    for (Transform* child : children)
        if (child->_gameObject->_activeInHierarchy) ActivateSubtree(*child->_gameObject);
}

// Unlike clearing a component's enabled flag, which leaves its tasks alone, deactivating an object
// also stops the tasks of its components.
void Engine::DeactivateSubtree(GameObject& o) {
    o._transform.NoteContentChanged();
    for (std::size_t i = 0; i < o._components.size(); ++i) {
        Component& c = *o._components[i];
        _tasks.StopOwnedBy(c);
        DeactivateComponent(c);
    }
    if (o._transform._children.empty()) return;
    auto children = o._transform._children;
    // A child whose own flag is off was not active under this parent, so its branch is left out.
    for (Transform* child : children)
        if (child->_gameObject->_activeSelf) DeactivateSubtree(*child->_gameObject);
}

void Engine::EndBuild(GameObject& root) {
    root._transform.NoteContentChanged();
    // Clear the building flag of the whole subtree, then run the creation steps in order.
    struct Clear {
        static void Subtree(GameObject& o) {
            o._building = false;
            for (Transform* child : o._transform._children) Subtree(*child->_gameObject);
        }
    };
    // The whole subtree is cleared before a single hook runs, since activation passes over an
    // object that is still marked as building.
    Clear::Subtree(root);
    --_buildDepth;
    // Must come before ActivateSubtree, which goes by the flag refreshed here.
    root.RefreshActiveInHierarchy();
    ActivateSubtree(root);
}

// ---------------------------------------------------------------- destruction

void Engine::Destroy(Object* object, float delaySeconds) {
    if (!object || !object->IsAlive()) return;
    if (delaySeconds > 0.0f) {
        // The object is not marked as destroying yet, so an immediate destroy can still overtake
        // this one. The due time is on the scaled clock: at a timeScale of 0.5, a delay of 2 lasts
        // about 4 real seconds.
        _delayedDestroys.push_back(DelayedDestroy{object, object->lifeState(), _time.time + delaySeconds});
        return;
    }
    if (object->IsDestroying()) return;
    QueueDestroy(*object);
    // Outside a frame there is no later phase to wait for, so the queue is drained at once.
    if (_phase == FramePhase::Idle) ProcessDestroyQueue();
}

// Marks the whole subtree at once, so a later request to destroy one of its parts is ignored as
// already under way.
void Engine::MarkDestroying(GameObject& o) {
    // Children go with their parent.
    o._life->destroying = true;
    for (auto& c : o._components) c->_life->destroying = true;
    for (Transform* child : o._transform._children) MarkDestroying(*child->_gameObject);
}

void Engine::QueueDestroy(Object& object) {
    object._life->destroying = true;
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        go->_transform.NoteContentChanged();
        MarkDestroying(*go);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        c->_gameObject->_transform.NoteContentChanged();
    }
    _destroyQueue.push_back(&object);
}

void Engine::ProcessDestroyQueue() {
    // Delayed destroys that fell due.
    for (auto it = _delayedDestroys.begin(); it != _delayedDestroys.end();) {
        // Tested through the life state alone, because the object may already have been freed.
        if (it->life->destroyed) {
            it = _delayedDestroys.erase(it);
        } else if (_time.time + 1e-9 >= it->dueTime) {
            Object* o = it->object;
            it = _delayedDestroys.erase(it);
            if (!o->IsDestroying()) QueueDestroy(*o);
        } else {
            ++it;
        }
    }
    // OnDestroy may destroy more: drain until empty. Nothing is freed before the outermost
    // drain ends, so the queued pointers stay valid; a nested drain (a destroy outside the
    // frame from OnDestroy) uses a batch of its own.
    ++_destroyDepth;
    std::vector<Object*> nested;
    std::vector<Object*>& batch = _destroyDepth == 1 ? _destroyBatch : nested;
    while (!_destroyQueue.empty()) {
        // The swap lets OnDestroy queue more objects while this batch is walked; the outer loop
        // then picks those up.
        batch.swap(_destroyQueue);
        for (Object* object : batch) {
            // An object may have been destroyed earlier in the batch, for example along with its
            // parent.
            if (!object->IsAlive()) continue;
            if (auto* go = dynamic_cast<GameObject*>(object))
                DestroyObjectNow(*go);
            else if (auto* c = dynamic_cast<Component*>(object))
                DestroyComponentNow(*c);
        }
        batch.clear();
    }
    // Lowered before freeing, since FreeDeadObjects does nothing while the depth is above zero.
    --_destroyDepth;
    // Free what was destroyed. Handles keep only the shared life state.
    FreeDeadObjects();
}

// Ends a component in a fixed order: its tasks stop, OnDisable runs if due, then OnDestroy. The
// life state is marked destroyed only after OnDestroy has returned, and the memory stays until the
// dead are freed.
void Engine::DestroyComponentNow(Component& c) {
    if (c._destroyed) return;
    c._gameObject->_transform.NoteContentChanged();
    c._life->destroying = true;
    _tasks.StopOwnedBy(c);
    DeactivateComponent(c);
    c._destroyed = true;
    c.RefreshRunnable();
    // A component that never had its Awake gets no OnDestroy either.
    if (c._awoken) RunGuarded([&c] { c.OnDestroy(); });
    c._life->destroyed = true;
    UnregisterComponent(c);
    GameObject& owner = *c._gameObject;
    if (!owner._hasDestroyedComponents && !owner._life->destroying) {
        owner._hasDestroyedComponents = true;
        _objectsWithDeadComponents.push_back(&owner);
    }
    // The start queue holds raw pointers, so the entry must go before the component is freed.
    if (c._startQueued) std::erase(_startQueue, &c);
}

void Engine::DestroyObjectNow(GameObject& o) {
    if (o._life->destroyed) return;
    o._transform.NoteContentChanged();
    o._life->destroying = true;
    // The object's own steps first, then its children's, so a parent's OnDestroy still sees
    // its children live.
    for (auto& c : o._components) DestroyComponentNow(*c);
    if (!o._transform._children.empty()) {
        // Walks a copy, because each child takes itself out of this list when it is destroyed.
        auto children = o._transform._children;
        for (Transform* child : children) DestroyObjectNow(*child->_gameObject);
    }
    if (Transform* parent = o._transform._parent) {
        std::erase(parent->_children, &o._transform);
        parent->NoteContentChanged();
    }
    o._transform._parent = nullptr;
    o._life->destroyed = true;
    // Only listed here; FreeDeadObjects releases it, so pointers held by a running drain stay
    // usable.
    _deadObjects.push_back(&o);
}

// A scene load destroys the roots that belong to the old scene, so changing the scene pointer is
// what keeps an object alive across loads. Children are changed too, which keeps one that is later
// detached and becomes a root.
void Engine::MoveToPersistentScene(GameObject& root) {
    struct Move {
        static void Subtree(GameObject& o, Scene* scene) {
            o._scene = scene;
            for (Transform* child : o._transform._children) Subtree(*child->_gameObject, scene);
        }
    };
    Move::Subtree(root, _persistentScene.get());
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(std::string name, std::function<void()> build) {
    // Registering a name again replaces its earlier builder.
    SceneRegistry()[std::move(name)] = std::move(build);
}

bool Engine::HasScene(const std::string& name) { return SceneRegistry().count(name) != 0; }

void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    if (_phase == FramePhase::Idle) {
        PerformSceneLoad(name);
        return;
    }
    // Inside a frame the load waits for the end of the Step, so the running phase does not lose
    // its objects.
    _pendingLoads.push_back(PendingLoad{name, nullptr, 0});
}

// Always queued, even outside a frame, as its progress is advanced by Step. An unknown scene gives
// a null operation, which callers must check for.
std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return nullptr;
    }
    _pendingLoads.push_back(PendingLoad{name, op, asyncLoadFrames});
    return op;
}

void Engine::AdvanceAsyncLoads() {
    for (auto& load : _pendingLoads) {
        // A finished load stays in the list at 0.9 until its activation is allowed.
        if (!load.op || load.framesLeft <= 0) continue;
        load.framesLeft -= 1;
        const float total = static_cast<float>(std::max(asyncLoadFrames, 1));
        // Exactly 0.9 once loaded: callers wait for progress >= 0.9 to allow the activation.
        load.op->_progress = load.framesLeft == 0 ? 0.9f : 0.9f * (total - static_cast<float>(load.framesLeft)) / total;
    }
}

// Replaces the active scene: systems are told first, the old roots are destroyed and freed, then
// the builder runs and its objects are activated. Objects in the persistent scene are left alone.
void Engine::PerformSceneLoad(const std::string& name) {
    auto it = SceneRegistry().find(name);
    if (it == SceneRegistry().end()) return;

    Scene* old = _activeScene.get();
    // Called while the old objects are still alive, so systems can let go of them.
    for (auto& s : _systems) s->OnSceneUnloading(*old);
    // Unload: every root of the old scene goes, with its children.
    const std::size_t count = _objects.size();
    for (std::size_t i = 0; i < count; ++i) {
        GameObject* o = _objects[i].get();
        if (o && o->_scene == old && o->IsAlive() && !o->_transform._parent) DestroyObjectNow(*o);
    }
    FreeDeadObjects();
    // Drops timers whose objects went with the old scene; those for surviving objects keep
    // running.
    std::erase_if(_delayedDestroys, [](const DelayedDestroy& d) { return d.life->destroyed; });
    _tasks.Purge();

    auto scene = std::make_unique<Scene>();
    scene->_name = name;
    scene->_handle = _nextSceneHandle++;
    scene->_loaded = true;
    old->_loaded = false;
    // This frees the old scene, so old must not be used from here on.
    _activeScene = std::move(scene);
    _time.levelLoadTime = _time.time;

    // The builder creates objects in build mode; their creation and enable steps run when it ends.
    const std::size_t firstNew = _objects.size();
    ++_buildDepth;
    RunGuarded(it->second, "scene '" + name + "' failed to build: ");
    --_buildDepth;
    // Roots are gathered before any hook runs, so objects that Awake creates are not mixed in with
    // the builder's own.
    std::vector<GameObject*> roots;
    for (std::size_t i = firstNew; i < _objects.size(); ++i)
        if (GameObject* o = _objects[i].get()) o->_building = false;
    for (std::size_t i = firstNew; i < _objects.size(); ++i) {
        GameObject* o = _objects[i].get();
        if (o && !o->_transform._parent) roots.push_back(o);
    }
    for (GameObject* r : roots) {
        r->RefreshActiveInHierarchy();
        ActivateSubtree(*r);
    }
    // By now Awake and OnEnable have run for the active objects, but Start is only queued and
    // comes with the next start phase. Systems are told before the listeners of sceneLoaded.
    for (auto& s : _systems) s->OnSceneLoaded(*_activeScene);
    sceneLoaded.Invoke(*_activeScene);
}

// ---------------------------------------------------------------- application

template <class F>
void Engine::NotifyAwokenComponents(F&& notify) {
    const std::size_t count = _objects.size();
    for (std::size_t i = 0; i < count; ++i) {
        GameObject* o = _objects[i].get();
        if (!o || !o->IsAlive() || !o->_activeInHierarchy) continue;
        for (std::size_t c = 0; c < o->_components.size(); ++c) {
            Component* comp = o->_components[c].get();
            // Components that are disabled or not yet awoken hear nothing of pausing or quitting.
            if (comp->_destroyed || !comp->_enabled || !comp->_awoken) continue;
            RunGuarded([&] { notify(*comp); });
        }
    }
}

void Engine::SetApplicationPaused(bool paused) {
    NotifyAwokenComponents([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::Quit() {
    if (_quitting) return;
    // Set before the hooks, so a Quit called from OnApplicationQuit returns at once.
    _quitting = true;
    NotifyAwokenComponents([](Component& c) { c.OnApplicationQuit(); });
    // Comes after the hooks, so settings changed in OnApplicationQuit are part of this flush.
    Settings::FlushIfDirty();
    quitRequested.Invoke();
}

}  // namespace engine
