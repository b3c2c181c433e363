#pragma once
// The engine: owns the scene objects, runs the frame loop and the tasks, and hosts the
// modules' systems (physics, navigation, rendering, audio, input) behind EngineSystem.
//
// One frame, in order: systems' OnInput; pending Start; fixed steps {FixedUpdate, systems'
// OnPhysicsStep, systems' OnAfterPhysicsStep}; pending Start (objects made in fixed steps);
// Update; task resumption; LateUpdate; systems' OnRender; end-of-frame tasks; deferred
// destruction; a pending scene activation.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"
#include "engine/core/TaskScheduler.h"

namespace engine {

class Component;
class GameObject;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnInput() {}
    virtual void OnPhysicsStep(float /*fixedDeltaTime*/) {}
    virtual void OnAfterPhysicsStep() {}
    virtual void OnRender() {}
    virtual void OnSceneLoaded(Scene&) {}
    virtual void OnSceneUnloading(Scene&) {}
};

struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double realtime = 0.0;
    double levelLoadTime = 0.0;
    float timeScale = 1.0f;
    long long frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0.0;
    int maxFixedStepsPerFrame = 8;
};

enum class FramePhase { Idle, Input, Start, Fixed, Update, Tasks, LateUpdate, Render, EndOfFrame, Destroy };

// The engine's objects in creation order, live or pending destruction. Slots freed since the
// list was last compacted are skipped.
class ObjectList {
public:
    using Slots = std::vector<std::unique_ptr<GameObject>>;
    class iterator {
    public:
        using value_type = std::unique_ptr<GameObject>;
        using difference_type = std::ptrdiff_t;
        iterator(Slots::const_iterator at, Slots::const_iterator end) : _at(at), _end(end) { SkipFreed(); }
        const std::unique_ptr<GameObject>& operator*() const { return *_at; }
        iterator& operator++() {
            ++_at;
            SkipFreed();
            return *this;
        }
        bool operator==(const iterator& other) const { return _at == other._at; }

    private:
        void SkipFreed() {
            while (_at != _end && !*_at) ++_at;
        }
        Slots::const_iterator _at, _end;
    };
    explicit ObjectList(const Slots& slots) : _slots(&slots) {}
    iterator begin() const { return {_slots->begin(), _slots->end()}; }
    iterator end() const { return {_slots->end(), _slots->end()}; }

private:
    const Slots* _slots;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine constructed last and still alive.
    static Engine& Current();
    static bool HasCurrent();

    // One frame with the given unscaled frame time in seconds.
    void Step(float unscaledDeltaSeconds);

    TimeState& time() { return _time; }
    const TimeState& time() const { return _time; }
    FramePhase phase() const { return _phase; }

    template <class T, class... Args>
    T* AddSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        _systems.push_back(std::move(owned));
        ++_systemsVersion;
        return raw;
    }
    // Asked for on nearly every frame path, so answered from a slot per type, filled by a
    // search on first use and again after a system is added.
    template <class T>
    T* GetSystem() const {
        static const std::size_t index = NextSystemSlotIndex();
        if (_closingSystems) return FindSystem<T>();
        if (index >= _systemSlots.size()) _systemSlots.resize(index + 1);
        SystemSlot& slot = _systemSlots[index];
        if (slot.version != _systemsVersion) {
            slot.system = FindSystem<T>();
            slot.version = _systemsVersion;
        }
        return static_cast<T*>(slot.system);
    }

    // Storage for scene singletons, one per type and engine, so that several engines (clients
    // of one match in a test) can run in one process.
    // Looked up on every manager access, so by a small number given to each type, not a hash.
    template <class T>
    T& SingletonSlot() {
        static const std::size_t index = NextSingletonSlotIndex();
        if (index >= _singletonSlots.size()) _singletonSlots.resize(index + 1);
        auto& slot = _singletonSlots[index];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Makes this engine the current one until the scope ends (for code run between frames).
    class Scope {
    public:
        explicit Scope(Engine& engine);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Engine* _saved;
    };

    // Objects in creation order, live or pending destruction.
    ObjectList objects() const { return ObjectList(_objects); }
    std::size_t objectCount() const { return _objects.size() - _freedObjectSlots; }

    // Scenes.
    static void RegisterScene(std::string name, std::function<void()> build);
    static bool HasScene(const std::string& name);
    // Outside a frame the load happens at once; inside one, at the end of the frame.
    void LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    Scene& activeScene() { return *_activeScene; }
    Scene& persistentScene() { return *_persistentScene; }
    // Raised after the new scene's objects ran their creation and enable steps, before their Start.
    Event<Scene&> sceneLoaded;

    // Application notifications.
    void SetApplicationPaused(bool paused);
    void Quit();
    bool isQuitting() const { return _quitting; }
    Event<> quitRequested;

    // Tasks.
    TaskHandle StartTask(Component& owner, Task task) { return _tasks.Start(owner, std::move(task)); }
    void StopTask(TaskHandle handle) { _tasks.Stop(handle); }
    void StopTasksOf(const Component& owner) { _tasks.StopOwnedBy(owner); }
    bool IsTaskRunning(TaskHandle handle) const { return _tasks.IsRunning(handle); }
    std::size_t runningTaskCount() const { return _tasks.runningCount(); }

    // Destruction.
    void Destroy(Object* object, float delaySeconds);
    void MoveToPersistentScene(GameObject& root);

    // Templates and builders: objects made between these two wait with their creation steps
    // until EndBuild, which runs them for the whole subtree of `root`.
    void BeginBuild() { ++_buildDepth; }
    void EndBuild(GameObject& root);

    // Frames in which the async load reports progress before it can activate.
    int asyncLoadFrames = 3;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct DelayedDestroy;
    struct PendingLoad;

    // The per-frame component steps, each with its own call list.
    enum class ComponentStep { Update, FixedUpdate, LateUpdate, Count };

    // Life-cycle, driven by GameObject, Component and Transform.
    void RegisterObject(std::unique_ptr<GameObject> object);
    void ActivateSubtree(GameObject& object);
    void DeactivateSubtree(GameObject& object);
    void ActivateComponent(Component& component);
    void AttachComponent(Component& component) { RegisterComponent(component); }
    void DeactivateComponent(Component& component);
    bool building() const { return _buildDepth > 0; }

    void RunPendingStarts();
    void RunFixedSteps();
    void ProcessDestroyQueue();
    void QueueDestroy(Object& object);
    void MarkDestroying(GameObject& object);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void PerformSceneLoad(const std::string& name);
    template <class F>
    void NotifyAwokenComponents(F&& notify);
    void AdvanceAsyncLoads();
    void FreeDeadObjects();
    void CompactObjects();

    template <class T>
    T* FindSystem() const {
        for (const auto& s : _systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    struct SystemSlot {
        void* system = nullptr;
        std::uint64_t version = 0;  // of the system list it was found in
    };
    static std::size_t NextSystemSlotIndex();

    TimeState _time;
    FramePhase _phase = FramePhase::Idle;
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    std::uint64_t _systemsVersion = 1;
    mutable std::vector<SystemSlot> _systemSlots;
    bool _closingSystems = false;  // systems being destroyed: searched, not cached
    static std::size_t NextSingletonSlotIndex();
    std::vector<std::shared_ptr<void>> _singletonSlots;
    // Freed objects leave an empty slot, compacted away once a quarter of the slots are empty.
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<std::uint64_t>
        _objectSerials;  // parallel to _objects, ascending: finds a slot without touching objects
    std::size_t _freedObjectSlots = 0;
    std::vector<GameObject*> _deadObjects;
    std::vector<GameObject*> _objectsWithDeadComponents;
    std::uint64_t _nextSerial = 1;
    // Call lists of the component steps in component creation order; each component knows its
    // place in each list. A component drops out of a list the first time it turns out not to
    // override that step; emptied entries are compacted away once they are a quarter.
    struct StepList {
        std::vector<Component*> items;
        std::size_t holes = 0;
        void Drop(std::size_t index);
        void CompactIfSparse(std::size_t step);
    };
    StepList _stepLists[static_cast<std::size_t>(ComponentStep::Count)];
    StepList& ListOf(ComponentStep step) { return _stepLists[static_cast<std::size_t>(step)]; }
    void RegisterComponent(Component& c);
    void UnregisterComponent(Component& c);
    template <ComponentStep Step>
    void RunComponentStep();
    // Queues and the batches they are drained through; both keep their storage between frames.
    std::vector<Component*> _startQueue;
    std::vector<Component*> _startBatch;
    std::vector<Object*> _destroyQueue;
    std::vector<Object*> _destroyBatch;
    int _destroyDepth = 0;  // destruction steps running: objects are freed when the outermost ends
    TaskScheduler _tasks;
    std::vector<DelayedDestroy> _delayedDestroys;
    std::vector<PendingLoad> _pendingLoads;
    std::unique_ptr<Scene> _activeScene;
    std::unique_ptr<Scene> _persistentScene;
    int _buildDepth = 0;
    int _nextSceneHandle = 1;
    bool _quitting = false;
    Engine* _previous = nullptr;
};

// Search of every loaded scene, in creation order: the first active object with a component of T.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
GameObject* FindGameObject(std::string_view name);
GameObject* FindWithTag(std::string_view tag);

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <class T>
T* FindObjectOfType(bool includeInactive) {
    for (const auto& o : Engine::Current().objects()) {
        if (!o->IsAlive() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (auto* t = o->template GetComponent<T>()) return t;
    }
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (const auto& o : Engine::Current().objects()) {
        if (!o->IsAlive() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (T* t : o->template GetComponents<T>()) out.push_back(t);
    }
    return out;
}
}  // namespace engine
