#include "engine/core/Engine.h"

#include <algorithm>
#include <map>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

std::map<std::string, std::function<void()>>& SceneRegistry() {
    static std::map<std::string, std::function<void()>> registry;
    return registry;
}
}  // namespace

struct Engine::TaskEntry {
    std::uint64_t id;
    Component* owner;
    std::shared_ptr<LifeState> ownerLife;
    Task::Handle root;
    bool stopped = false;
    ~TaskEntry() {
        if (root) root.destroy();
    }
};

struct Engine::DelayedDestroy {
    Object* object;
    std::shared_ptr<LifeState> life;
    double dueTime;
};

struct Engine::PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;  // null for a plain load
    int framesLeft = 0;
};

namespace detail {
long long TaskFrame() { return Engine::HasCurrent() ? Engine::Current().time().frameCount : 0; }
double TaskGameTime() { return Engine::HasCurrent() ? Engine::Current().time().time : 0.0; }
double TaskRealTime() { return Engine::HasCurrent() ? Engine::Current().time().realtime : 0.0; }
}  // namespace detail

Engine::Engine() {
    _previous = g_current;
    g_current = this;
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
    _tasks.clear();
    for (auto& o : _objects)
        if (o->IsAlive() && !o->_transform.parent()) DestroyObjectNow(*o);
    _deadObjects.clear();
    _objectsWithDeadComponents.clear();
    for (auto& list : _phases) list = PhaseList{};
    _objects.clear();
    _systems.clear();
    Settings::FlushIfDirty();
    if (g_current == this) g_current = _previous;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

Engine::Scope::Scope(Engine& engine) : _saved(g_current) { g_current = &engine; }
Engine::Scope::~Scope() { g_current = _saved; }

// ---------------------------------------------------------------- frame

void Engine::RegisterComponent(Component& c) {
    c._serial = _nextComponentSerial++;
    for (auto& list : _phases) {
        list.items.push_back(&c);
        list.serials.push_back(c._serial);
    }
}

void Engine::UnregisterComponent(Component& c) {
    for (auto& list : _phases) {
        auto it = std::lower_bound(list.serials.begin(), list.serials.end(), c._serial);
        if (it == list.serials.end() || *it != c._serial) continue;
        auto index = static_cast<std::size_t>(it - list.serials.begin());
        if (list.items[index]) {
            list.items[index] = nullptr;
            ++list.holes;
        }
    }
}

template <class F>
void Engine::RunPhase(int phase, F&& call) {
    PhaseList& list = _phases[phase];
    // Index loop: components added during the pass are appended and wait for their Start.
    const std::size_t count = list.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list.items[i];
        if (!c || c->_destroyed || !c->_enabled || !c->_started || !c->_gameObject->_activeInHierarchy) continue;
        bool notOverridden = false;
        try {
            notOverridden = call(*c);
        } catch (const std::exception& e) {
            Log::Exception(std::string(e.what()));
        }
        if (notOverridden && list.items[i] == c) {
            list.items[i] = nullptr;
            ++list.holes;
        }
    }
    if (list.holes > 0) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < list.items.size(); ++r) {
            if (!list.items[r]) continue;
            list.items[w] = list.items[r];
            list.serials[w] = list.serials[r];
            ++w;
        }
        list.items.resize(w);
        list.serials.resize(w);
        list.holes = 0;
    }
}

void Engine::Step(float unscaledDeltaSeconds) {
    Engine* saved = g_current;
    g_current = this;
    if (unscaledDeltaSeconds < 0.0f) unscaledDeltaSeconds = 0.0f;

    _time.frameCount += 1;
    _time.unscaledDeltaTime = unscaledDeltaSeconds;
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
    RunPendingStarts();

    _phase = FramePhase::Update;
    RunPhase(0, [](Component& c) {
        c.Update();
        return c._skipUpdate;
    });

    _phase = FramePhase::Tasks;
    RunTasks(false);

    _phase = FramePhase::LateUpdate;
    RunPhase(2, [](Component& c) {
        c.LateUpdate();
        return c._skipLateUpdate;
    });

    _phase = FramePhase::Render;
    for (auto& s : _systems) s->OnRender();

    _phase = FramePhase::EndOfFrame;
    RunTasks(true);

    _phase = FramePhase::Destroy;
    ProcessDestroyQueue();
    PurgeTasks();

    // Plain loads requested during the frame, and async loads allowed to activate.
    std::vector<PendingLoad> ready;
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
            load.op->_progress = 1.0f;
            load.op->_done = true;
        }
    }

    Settings::FlushIfDirty();
    _phase = FramePhase::Idle;
    g_current = saved ? saved : this;
}

void Engine::RunPendingStarts() {
    // Start may queue more (objects instantiated from Start): run until the queue settles.
    while (!_startQueue.empty()) {
        std::vector<Component*> queue;
        queue.swap(_startQueue);
        for (Component* c : queue) {
            c->_startQueued = false;
            if (c->_started || c->_destroyed || !c->IsAlive()) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again when enabled
            c->_started = true;
            try {
                c->Start();
            } catch (const std::exception& e) {
                Log::Exception(std::string(e.what()));
            }
        }
    }
}

void Engine::RunFixedSteps() {
    if (_time.fixedDeltaTime <= 0.0f) return;
    _time.fixedAccumulator += _time.deltaTime;
    int steps = 0;
    const double step = _time.fixedDeltaTime;
    while (_time.fixedAccumulator + 1e-9 >= step && steps < _time.maxFixedStepsPerFrame) {
        _time.fixedAccumulator -= step;
        ++steps;
        _time.inFixedStep = true;
        RunPhase(1, [](Component& c) {
            c.FixedUpdate();
            return c._skipFixedUpdate;
        });
        for (auto& s : _systems) s->OnPhysicsStep(_time.fixedDeltaTime);
        for (auto& s : _systems) s->OnAfterPhysicsStep();
        _time.inFixedStep = false;
    }
    if (steps == _time.maxFixedStepsPerFrame && _time.fixedAccumulator > step) _time.fixedAccumulator = 0.0;
}

// ---------------------------------------------------------------- tasks

namespace {
Task::Handle Innermost(Task::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

bool IsReady(const Task::promise_type& p, const TimeState& t, bool endOfFrame) {
    switch (p.wait) {
        case TaskWait::None: return !endOfFrame;
        case TaskWait::EndOfFrame: return endOfFrame;
        case TaskWait::Child: return false;
        default: break;
    }
    if (endOfFrame || t.frameCount <= p.suspendFrame) return false;
    switch (p.wait) {
        case TaskWait::NextFrame: return true;
        case TaskWait::GameTime: return t.time + 1e-9 >= p.until;
        case TaskWait::RealTime: return t.realtime + 1e-9 >= p.until;
        case TaskWait::Until: return p.predicate && p.predicate();
        default: return false;
    }
}
}  // namespace

TaskHandle Engine::StartTask(Component& owner, Task task) {
    if (!task.valid()) return {};
    if (!owner.gameObject().activeInHierarchy() || !owner.IsAlive() || owner.IsDestroying()) {
        Log::Error("Coroutine couldn't be started because the the game object '" + owner.gameObject().name() +
                   "' is inactive!");
        return {};
    }
    auto entry = std::make_unique<TaskEntry>();
    entry->id = _nextTaskId++;
    entry->owner = &owner;
    entry->ownerLife = owner.lifeState();
    entry->root = task.Release();
    TaskEntry* raw = entry.get();
    _tasks.push_back(std::move(entry));
    ResumeEntry(*raw);
    return TaskHandle{raw->id};
}

void Engine::ResumeEntry(TaskEntry& entry) {
    if (entry.stopped || entry.root.done()) return;
    Task::Handle h = Innermost(entry.root);
    h.promise().wait = TaskWait::None;
    TaskEntry* outer = _runningTask;
    _runningTask = &entry;
    h.resume();
    _runningTask = outer;
    if (entry.root.done()) {
        if (auto error = entry.root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Exception(std::string(e.what()));
            } catch (...) {
                Log::Exception("unknown exception in a task");
            }
        }
        entry.stopped = true;
    }
}

void Engine::RunTasks(bool endOfFrame) {
    const std::size_t count = _tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        TaskEntry* e = _tasks[i].get();
        if (e->stopped || e->ownerLife->destroyed || e->root.done()) continue;
        Task::Handle inner = Innermost(e->root);
        bool ready = false;
        try {
            ready = IsReady(inner.promise(), _time, endOfFrame);
        } catch (const std::exception& ex) {
            Log::Exception(std::string(ex.what()));
            e->stopped = true;
            continue;
        }
        if (ready) ResumeEntry(*e);
    }
    PurgeTasks();
}

void Engine::PurgeTasks() {
    if (_runningTask) return;  // never destroy a frame that is executing
    std::erase_if(_tasks, [](const std::unique_ptr<TaskEntry>& e) {
        return e->stopped || e->ownerLife->destroyed || e->root.done();
    });
}

void Engine::StopTask(TaskHandle handle) {
    for (auto& e : _tasks)
        if (e->id == handle.id) e->stopped = true;
    PurgeTasks();
}

void Engine::StopTasksOf(const Component& owner) {
    for (auto& e : _tasks)
        if (e->owner == &owner) e->stopped = true;
    PurgeTasks();
}

bool Engine::IsTaskRunning(TaskHandle handle) const {
    for (const auto& e : _tasks)
        if (e->id == handle.id) return !e->stopped && !e->root.done() && !e->ownerLife->destroyed;
    return false;
}

std::size_t Engine::runningTaskCount() const {
    std::size_t n = 0;
    for (const auto& e : _tasks)
        if (!e->stopped && !e->root.done() && !e->ownerLife->destroyed) ++n;
    return n;
}

// ---------------------------------------------------------------- life-cycle

void Engine::RegisterObject(std::unique_ptr<GameObject> object) {
    object->_serial = _nextSerial++;
    _objectSerials.push_back(object->_serial);
    _objects.push_back(std::move(object));
}

void Engine::FreeDeadObjects() {
    if (!_deadObjects.empty()) {
        for (GameObject* dead : _deadObjects) {
            auto it = std::lower_bound(_objectSerials.begin(), _objectSerials.end(), dead->_serial);
            if (it != _objectSerials.end() && *it == dead->_serial) {
                auto index = static_cast<std::size_t>(it - _objectSerials.begin());
                _objects[index].reset();
            }
        }
        _deadObjects.clear();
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
    }
    for (GameObject* o : _objectsWithDeadComponents) {
        std::erase_if(o->_components, [](const std::unique_ptr<Component>& c) { return c->_life->destroyed; });
        o->_hasDestroyedComponents = false;
    }
    _objectsWithDeadComponents.clear();
}

void Engine::ActivateComponent(Component& c) {
    GameObject& o = c.gameObject();
    if (o._building || c._destroyed || !o._activeInHierarchy) return;
    if (!c._awoken) {
        c._awoken = true;
        try {
            c.Awake();
        } catch (const std::exception& e) {
            Log::Exception(std::string(e.what()));
        }
        // Awake may have deactivated the object or disabled the component.
        if (!o._activeInHierarchy || c._destroyed) return;
    }
    if (c._enabled && !c._enableCalled) {
        c._enableCalled = true;
        try {
            c.OnEnable();
        } catch (const std::exception& e) {
            Log::Exception(std::string(e.what()));
        }
    }
    if (c._enabled && !c._started && !c._startQueued) {
        c._startQueued = true;
        _startQueue.push_back(&c);
    }
}

void Engine::DeactivateComponent(Component& c) {
    if (!c._enableCalled) return;
    c._enableCalled = false;
    try {
        c.OnDisable();
    } catch (const std::exception& e) {
        Log::Exception(std::string(e.what()));
    }
}

void Engine::ActivateSubtree(GameObject& o) {
    if (o._building || !o._activeInHierarchy || !o.IsAlive()) return;
    for (std::size_t i = 0; i < o._components.size(); ++i) {
        ActivateComponent(*o._components[i]);
        if (!o._activeInHierarchy) return;
    }
    auto children = o._transform._children;  // a step may re-parent
    for (Transform* child : children)
        if (child->_gameObject->_activeInHierarchy) ActivateSubtree(*child->_gameObject);
}

void Engine::DeactivateSubtree(GameObject& o) {
    for (std::size_t i = 0; i < o._components.size(); ++i) {
        Component& c = *o._components[i];
        StopTasksOf(c);
        DeactivateComponent(c);
    }
    auto children = o._transform._children;
    for (Transform* child : children)
        if (child->_gameObject->_activeSelf) DeactivateSubtree(*child->_gameObject);
}

void Engine::EndBuild(GameObject& root) {
    // Clear the building flag of the whole subtree, then run the creation steps in order.
    std::function<void(GameObject&)> clear = [&](GameObject& o) {
        o._building = false;
        for (Transform* child : o._transform._children) clear(*child->_gameObject);
    };
    clear(root);
    --_buildDepth;
    root.RefreshActiveInHierarchy();
    ActivateSubtree(root);
}

// ---------------------------------------------------------------- destruction

void Engine::Destroy(Object* object, float delaySeconds) {
    if (!object || !object->IsAlive()) return;
    if (delaySeconds > 0.0f) {
        _delayedDestroys.push_back(DelayedDestroy{object, object->lifeState(), _time.time + delaySeconds});
        return;
    }
    if (object->IsDestroying()) return;
    QueueDestroy(*object);
    if (_phase == FramePhase::Idle) ProcessDestroyQueue();
}

void Engine::QueueDestroy(Object& object) {
    object._life->destroying = true;
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        // Children go with their parent.
        std::function<void(GameObject&)> mark = [&](GameObject& o) {
            o._life->destroying = true;
            for (auto& c : o._components) c->_life->destroying = true;
            for (Transform* child : o._transform._children) mark(*child->_gameObject);
        };
        mark(*go);
    }
    _destroyQueue.push_back(&object);
}

void Engine::ProcessDestroyQueue() {
    // Delayed destroys that fell due.
    for (auto it = _delayedDestroys.begin(); it != _delayedDestroys.end();) {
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
    // OnDestroy may destroy more: drain until empty.
    while (!_destroyQueue.empty()) {
        std::vector<Object*> queue;
        queue.swap(_destroyQueue);
        std::vector<std::shared_ptr<LifeState>> lives;
        for (Object* o : queue) lives.push_back(o->lifeState());
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (lives[i]->destroyed) continue;
            if (auto* go = dynamic_cast<GameObject*>(queue[i]))
                DestroyObjectNow(*go);
            else if (auto* c = dynamic_cast<Component*>(queue[i]))
                DestroyComponentNow(*c);
        }
    }
    // Free what was destroyed. Handles keep only the shared life state.
    FreeDeadObjects();
}

void Engine::DestroyComponentNow(Component& c) {
    if (c._destroyed) return;
    c._life->destroying = true;
    StopTasksOf(c);
    DeactivateComponent(c);
    c._destroyed = true;
    if (c._awoken) {
        try {
            c.OnDestroy();
        } catch (const std::exception& e) {
            Log::Exception(std::string(e.what()));
        }
    }
    c._life->destroyed = true;
    UnregisterComponent(c);
    GameObject& owner = *c._gameObject;
    if (!owner._hasDestroyedComponents && !owner._life->destroying) {
        owner._hasDestroyedComponents = true;
        _objectsWithDeadComponents.push_back(&owner);
    }
    if (c._startQueued) std::erase(_startQueue, &c);
}

void Engine::DestroyObjectNow(GameObject& o) {
    if (o._life->destroyed) return;
    o._life->destroying = true;
    // The object's own steps first, then its children's, so a parent's OnDestroy still sees
    // its children live.
    for (auto& c : o._components) DestroyComponentNow(*c);
    auto children = o._transform._children;
    for (Transform* child : children) DestroyObjectNow(*child->_gameObject);
    if (Transform* parent = o._transform._parent) std::erase(parent->_children, &o._transform);
    o._transform._parent = nullptr;
    o._life->destroyed = true;
    _deadObjects.push_back(&o);
}

void Engine::MoveToPersistentScene(GameObject& root) {
    std::function<void(GameObject&)> move = [&](GameObject& o) {
        o._scene = _persistentScene.get();
        for (Transform* child : o._transform._children) move(*child->_gameObject);
    };
    move(root);
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(std::string name, std::function<void()> build) {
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
    _pendingLoads.push_back(PendingLoad{name, nullptr, 0});
}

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
        if (!load.op || load.framesLeft <= 0) continue;
        load.framesLeft -= 1;
        const float total = static_cast<float>(std::max(asyncLoadFrames, 1));
        // Exactly 0.9 once loaded: callers wait for progress >= 0.9 to allow the activation.
        load.op->_progress = load.framesLeft == 0 ? 0.9f : 0.9f * (total - static_cast<float>(load.framesLeft)) / total;
    }
}

void Engine::PerformSceneLoad(const std::string& name) {
    auto it = SceneRegistry().find(name);
    if (it == SceneRegistry().end()) return;

    Scene* old = _activeScene.get();
    for (auto& s : _systems) s->OnSceneUnloading(*old);
    // Unload: every root of the old scene goes, with its children.
    const std::size_t count = _objects.size();
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& o = *_objects[i];
        if (o._scene == old && o.IsAlive() && !o._transform._parent) DestroyObjectNow(o);
    }
    FreeDeadObjects();
    _delayedDestroys.erase(std::remove_if(_delayedDestroys.begin(), _delayedDestroys.end(),
                                          [](const DelayedDestroy& d) { return d.life->destroyed; }),
                           _delayedDestroys.end());
    PurgeTasks();

    auto scene = std::make_unique<Scene>();
    scene->_name = name;
    scene->_handle = _nextSceneHandle++;
    scene->_loaded = true;
    old->_loaded = false;
    _activeScene = std::move(scene);
    _time.levelLoadTime = _time.time;

    // The builder creates objects in build mode; their creation and enable steps run when it ends.
    const std::size_t firstNew = _objects.size();
    ++_buildDepth;
    try {
        it->second();
    } catch (const std::exception& e) {
        Log::Exception("scene '" + name + "' failed to build: " + e.what());
    }
    --_buildDepth;
    std::vector<GameObject*> roots;
    for (std::size_t i = firstNew; i < _objects.size(); ++i) {
        GameObject* o = _objects[i].get();
        o->_building = false;
    }
    for (std::size_t i = firstNew; i < _objects.size(); ++i) {
        GameObject* o = _objects[i].get();
        if (!o->_transform._parent) roots.push_back(o);
    }
    for (GameObject* r : roots) {
        r->RefreshActiveInHierarchy();
        ActivateSubtree(*r);
    }
    for (auto& s : _systems) s->OnSceneLoaded(*_activeScene);
    sceneLoaded.Invoke(*_activeScene);
}

// ---------------------------------------------------------------- application

template <class F>
void Engine::NotifyAwokenComponents(F&& notify) {
    const std::size_t count = _objects.size();
    for (std::size_t i = 0; i < count; ++i) {
        GameObject* o = _objects[i].get();
        if (!o->IsAlive() || !o->_activeInHierarchy) continue;
        for (std::size_t c = 0; c < o->_components.size(); ++c) {
            Component* comp = o->_components[c].get();
            if (comp->_destroyed || !comp->_enabled || !comp->_awoken) continue;
            try {
                notify(*comp);
            } catch (const std::exception& e) {
                Log::Exception(std::string(e.what()));
            }
        }
    }
}

void Engine::SetApplicationPaused(bool paused) {
    NotifyAwokenComponents([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::Quit() {
    if (_quitting) return;
    _quitting = true;
    NotifyAwokenComponents([](Component& c) { c.OnApplicationQuit(); });
    Settings::FlushIfDirty();
    quitRequested.Invoke();
}

}  // namespace engine
