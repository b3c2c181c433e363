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
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& s : _systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Storage for scene singletons, one per type and engine, so that several engines (clients
    // of one match in a test) can run in one process.
    template <class T>
    T& SingletonSlot() {
        auto& slot = _singletonSlots[std::type_index(typeid(T))];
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
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
    std::size_t objectCount() const { return _objects.size(); }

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
    TaskHandle StartTask(Component& owner, Task task);
    void StopTask(TaskHandle handle);
    void StopTasksOf(const Component& owner);
    bool IsTaskRunning(TaskHandle handle) const;
    std::size_t runningTaskCount() const;

    // Destruction.
    void Destroy(Object* object, float delaySeconds);
    void MoveToPersistentScene(GameObject& root);

    // Used by GameObject and Component.
    void RegisterObject(std::unique_ptr<GameObject> object);
    void ActivateSubtree(GameObject& object);
    void DeactivateSubtree(GameObject& object);
    void ActivateComponent(Component& component);
    void AttachComponent(Component& component) { RegisterComponent(component); }
    void DeactivateComponent(Component& component);
    bool building() const { return _buildDepth > 0; }
    void BeginBuild() { ++_buildDepth; }
    void EndBuild(GameObject& root);

    // Frames in which the async load reports progress before it can activate.
    int asyncLoadFrames = 3;

private:
    struct TaskEntry;
    struct DelayedDestroy;
    struct PendingLoad;

    void RunPendingStarts();
    void RunFixedSteps();
    void RunTasks(bool endOfFrame);
    void ResumeEntry(TaskEntry& entry);
    void PurgeTasks();
    void ProcessDestroyQueue();
    void QueueDestroy(Object& object);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void PerformSceneLoad(const std::string& name);
    template <class F>
    void NotifyAwokenComponents(F&& notify);
    void AdvanceAsyncLoads();

    TimeState _time;
    FramePhase _phase = FramePhase::Idle;
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    std::unordered_map<std::type_index, std::shared_ptr<void>> _singletonSlots;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<std::uint64_t> _objectSerials;  // parallel to _objects, ascending: finds a slot without touching objects
    std::vector<GameObject*> _deadObjects;
    std::vector<GameObject*> _objectsWithDeadComponents;
    std::uint64_t _nextSerial = 1;
    void FreeDeadObjects();
    // Per-phase call lists (Update, FixedUpdate, LateUpdate) in component creation order, with
    // their serials for removal by binary search. A component drops out of a list the first
    // time it turns out not to override that step.
    struct PhaseList {
        std::vector<Component*> items;
        std::vector<std::uint64_t> serials;
        std::size_t holes = 0;
    };
    PhaseList _phases[3];
    std::uint64_t _nextComponentSerial = 1;
    void RegisterComponent(Component& c);
    void UnregisterComponent(Component& c);
    template <class F>
    void RunPhase(int phase, F&& call);
    std::vector<Component*> _startQueue;
    std::vector<std::unique_ptr<TaskEntry>> _tasks;
    std::vector<Object*> _destroyQueue;
    std::vector<DelayedDestroy> _delayedDestroys;
    std::vector<PendingLoad> _pendingLoads;
    std::unique_ptr<Scene> _activeScene;
    std::unique_ptr<Scene> _persistentScene;
    std::uint64_t _nextTaskId = 1;
    TaskEntry* _runningTask = nullptr;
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
