#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"

namespace engine {

class GameObject;
class Scene;

// A loaded scene. Objects belong to one; the engine keeps a hidden one for objects that live
// across loads.
class Scene {
public:
    const std::string& name() const { return _name; }
    bool isLoaded() const { return _loaded; }
    int handle() const { return _handle; }
    // Root objects in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class Engine;
    std::string _name;
    int _handle = 0;
    bool _loaded = false;
};

// Progress of an asynchronous scene load (or any long operation a task can wait for).
class AsyncOperation {
public:
    float progress() const { return _progress; }
    bool isDone() const { return _done; }
    bool allowSceneActivation() const { return _allowActivation; }
    void SetAllowSceneActivation(bool allow) { _allowActivation = allow; }

private:
    friend class Engine;
    float _progress = 0.0f;
    bool _done = false;
    bool _allowActivation = true;
};

// Lets a task `co_await` an operation: resumes once it is done.
struct WaitForOperation {
    explicit WaitForOperation(std::shared_ptr<AsyncOperation> o) : op(std::move(o)) {}
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const { return !op || op->isDone(); }
    void await_suspend(Task::Handle h) const {
        h.promise().wait = TaskWait::Until;
        auto o = op;
        h.promise().predicate = [o] { return o->isDone(); };
        h.promise().suspendFrame = detail::TaskFrame();
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
