/*
 * Turns a shared, read-only controller into per-object run state and advances it. SetController
 * resolves state names to indices once and builds _values and _layers in the controller's own
 * order, so one index serves both sides. Step moves the clocks through Advance, which queues
 * events in _pending, then lets ConditionsHold and ExitReached pick a transition for
 * StartTransition. Dispatch delivers the queue last, when the layers are settled. State clocks
 * count passes through the state (1 is one full length), while fades count seconds.
 */
#include "engine/animation/Animator.h"

#include <algorithm>

#include "engine/animation/AnimationEventHandlers.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {
// Floor for the divisor in Advance, so a state of length 0 does not divide by zero.
constexpr float kMinLength = 1e-4f;
constexpr int kMaxLoopsPerStep = 16;  // events of a very long step fire for at most this many loops

const char* ParameterTypeName(AnimatorControllerParameterType type) {
    switch (type) {
        case AnimatorControllerParameterType::Float: return "float";
        case AnimatorControllerParameterType::Int: return "int";
        case AnimatorControllerParameterType::Bool: return "bool";
        case AnimatorControllerParameterType::Trigger: return "trigger";
    }
    return "?";
}
}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

Animator::~Animator() {
    // OnDisable clears _system, so this acts only when the animator is destroyed while still
    // registered; without it the system would keep a dangling pointer.
    if (_system) _system->Unregister(*this);
}

void Animator::OnEnable() {
    // Remembered so that OnDisable unregisters from this same system, whatever engine is current
    // by then.
    _system = AnimationSystem::Current();
    if (_system)
        _system->Register(*this);
    else
        WarnOnce("#system",
                 "Animator on '" + gameObject().name() + "': no animation system in this engine (InstallAnimation)");
}

void Animator::OnDisable() {
    if (_system) _system->Unregister(*this);
    _system = nullptr;
}

void Animator::WarnOnce(const std::string& key, const std::string& message) const {
    // insert reports true only for a new key. The prefixes keep kinds apart: a parameter can warn
    // once as missing ("?") and once as mistyped ("!"). SetController does not clear the set, so a
    // key stays silent afterwards.
    if (_warned.insert(key).second) Log::Warning(message);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // The entries in _layers point into the controller's data, so they must be rebuilt whenever
    // _controller changes, and the shared_ptr keeps that data alive. Events still queued from the
    // old controller are discarded. A null controller leaves no parameters and no layers.
    _controller = std::move(controller);
    _values.clear();
    _layers.clear();
    _pending.clear();
    if (!_controller) return;
    const AnimatorController& c = *_controller;
    for (const auto& p : c.parameters) {
        Value v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        _values.push_back(v);
    }
    auto resolve = [&](const AnimatorControllerLayer& layer, const AnimatorStateTransition& t,
                       std::vector<Transition>& out, const std::string& from) {
        const int dest = layer.IndexOf(t.destinationState);
        if (dest < 0) {
            Log::Warning("AnimatorController '" + c.name + "': transition from '" + from + "' to unknown state '" +
                         t.destinationState + "' dropped");
            return;
        }
        // With no conditions and no exit time both tests in Step would pass at once, and the state
        // would be left in the first step that checks it.
        if (!t.hasExitTime && t.conditions.empty()) {
            Log::Warning("AnimatorController '" + c.name + "': transition from '" + from + "' to '" +
                         t.destinationState + "' has neither exit time nor conditions; dropped");
            return;
        }
        // Only a warning: the transition is kept, but ConditionsHold returns false for an unknown
        // parameter, so it cannot fire.
        for (const auto& cond : t.conditions)
            if (c.ParameterIndex(cond.parameter) < 0)
                Log::Warning("AnimatorController '" + c.name + "': transition from '" + from +
                             "' tests unknown parameter '" + cond.parameter + "'");
        out.push_back(Transition{&t, dest});
    };
    for (std::size_t li = 0; li < c.layers.size(); ++li) {
        const AnimatorControllerLayer& src = c.layers[li];
        Layer layer;
        // The first layer is fixed at full weight whatever its default says; SetLayerWeight keeps
        // to the same rule.
        layer.weight = li == 0 ? 1.0f : Mathf::Clamp01(src.defaultWeight);
        layer.current = src.defaultStateIndex();
        // One list per state, empty ones included, because Step indexes this by the current state.
        layer.transitions.resize(src.states.size());
        for (std::size_t si = 0; si < src.states.size(); ++si)
            for (const auto& t : src.states[si].transitions)
                resolve(src, t, layer.transitions[si], src.states[si].name);
        for (const auto& t : src.anyStateTransitions) resolve(src, t, layer.anyState, "Any State");
        _layers.push_back(std::move(layer));
    }
}

// ---------------------------------------------------------------- parameters

const Animator::Value* Animator::Slot(std::string_view name, AnimatorControllerParameterType type) const {
    const int index = _controller ? _controller->ParameterIndex(name) : -1;
    if (index < 0) {
        WarnOnce("?" + std::string(name),
                 "Animator on '" + gameObject().name() + "': parameter '" + std::string(name) + "' does not exist");
        return nullptr;
    }
    const auto& p = _controller->parameters[static_cast<std::size_t>(index)];
    // The exception goes one way: GetBool and SetBool accept a trigger, but SetTrigger on a plain
    // bool is refused.
    const bool compatible = p.type == type || (type == AnimatorControllerParameterType::Bool &&
                                               p.type == AnimatorControllerParameterType::Trigger);
    if (!compatible) {
        WarnOnce("!" + std::string(name), "Animator on '" + gameObject().name() + "': parameter '" + std::string(name) +
                                              "' is a " + ParameterTypeName(p.type) + ", not a " +
                                              ParameterTypeName(type));
        return nullptr;
    }
    // SetController pushed one value per parameter in the controller's order, so the index fits
    // both lists.
    return &_values[static_cast<std::size_t>(index)];
}

void Animator::SetFloat(std::string_view name, float value) {
    Value* v = Slot(name, AnimatorControllerParameterType::Float);
    // The name is looked up first, so a wrong one is still reported when the value is not finite.
    // A NaN or infinity leaves the old value in place.
    if (!v || !std::isfinite(value)) return;
    v->f = value;
    // A later damped call then starts from rest instead of carrying on an earlier motion.
    v->velocity = 0.0f;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    Value* v = Slot(name, AnimatorControllerParameterType::Float);
    if (!v || !std::isfinite(value)) return;
    // Written as a negation so that a NaN damping time also sets the value directly.
    if (!(dampTime > 0.0f)) {
        v->f = value;
        v->velocity = 0.0f;
        return;
    }
    // The velocity is stored with the parameter because the motion spans many calls, each taking
    // one step towards the target.
    v->f = Mathf::SmoothDamp(v->f, value, v->velocity, dampTime, Mathf::Infinity, deltaTime);
}

float Animator::GetFloat(std::string_view name) const {
    const Value* v = Slot(name, AnimatorControllerParameterType::Float);
    return v ? v->f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Slot(name, AnimatorControllerParameterType::Int)) v->i = value;
}

int Animator::GetInteger(std::string_view name) const {
    const Value* v = Slot(name, AnimatorControllerParameterType::Int);
    return v ? v->i : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Slot(name, AnimatorControllerParameterType::Bool)) v->b = value;
}

bool Animator::GetBool(std::string_view name) const {
    const Value* v = Slot(name, AnimatorControllerParameterType::Bool);
    return v && v->b;
}

void Animator::SetTrigger(std::string_view name) {
    // The flag stays up across steps until a transition that tests it starts or ResetTrigger
    // lowers it.
    if (Value* v = Slot(name, AnimatorControllerParameterType::Trigger)) v->b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Slot(name, AnimatorControllerParameterType::Trigger)) v->b = false;
}

// ---------------------------------------------------------------- layers and states

int Animator::GetLayerIndex(std::string_view layerName) const {
    return _controller ? _controller->LayerIndex(layerName) : -1;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    return _layers[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount()) {
        WarnOnce("#layer" + std::to_string(layer),
                 "Animator on '" + gameObject().name() + "': no layer " + std::to_string(layer));
        return;
    }
    // The first layer ignores this without a warning, as it always counts in full.
    if (layer == 0 || !std::isfinite(weight)) return;
    _layers[static_cast<std::size_t>(layer)].weight = Mathf::Clamp01(weight);
}

const AnimatorState& Animator::StateAt(int layer, int state) const {
    return _controller->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
}

bool Animator::Resolve(std::string_view state, int layer, int& layerIndex, int& stateIndex) const {
    layerIndex = -1;
    stateIndex = -1;
    if (!_controller) return false;
    std::string_view shortName = state;
    int wantedLayer = layer;
    // Splits at the first dot only: "Base.Run.Fast" means state "Run.Fast" if a layer "Base"
    // exists. If no layer has that prefix, the whole text is tried as a state name, so names
    // containing dots still work.
    if (auto dot = state.find('.'); dot != std::string_view::npos) {
        const int named = _controller->LayerIndex(state.substr(0, dot));
        if (named >= 0) {
            // A prefix that contradicts an explicit layer number is a failure, not a fallback to
            // either one.
            if (wantedLayer >= 0 && wantedLayer != named) return false;
            wantedLayer = named;
            shortName = state.substr(dot + 1);
        }
    }
    for (int li = 0; li < layerCount(); ++li) {
        // A negative layer searches them all and the lowest index wins; a number past the last
        // layer matches nothing.
        if (wantedLayer >= 0 && li != wantedLayer) continue;
        const int si = _controller->layers[static_cast<std::size_t>(li)].IndexOf(shortName);
        if (si >= 0) {
            layerIndex = li;
            stateIndex = si;
            return true;
        }
    }
    return false;
}

bool Animator::HasState(int layer, std::string_view state) const {
    int li, si;
    // Asks without logging, unlike ResolveOrWarn, so callers can probe for a state freely.
    return Resolve(state, layer, li, si);
}

bool Animator::ResolveOrWarn(std::string_view state, int layer, int& layerIndex, int& stateIndex) const {
    if (Resolve(state, layer, layerIndex, stateIndex)) return true;
    WarnOnce("#state" + std::string(state),
             "Animator on '" + gameObject().name() + "': state '" + std::string(state) + "' could not be found");
    return false;
}

void Animator::Begin(int layer, int state, float normalizedTime) {
    Layer& l = _layers[static_cast<std::size_t>(layer)];
    l.current = state;
    // In passes, not seconds: 0.5 starts halfway through the state.
    l.time = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    l.entered = true;
    // A hard switch also abandons any cross-fade in progress.
    l.next = -1;
    l.fadeElapsed = l.fadeDuration = 0.0f;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int li, si;
    if (!ResolveOrWarn(state, layer, li, si)) return;
    Layer& l = _layers[static_cast<std::size_t>(li)];
    // The default is minus infinity, which no usable start time equals, so an explicit 0 can still
    // mean "restart".
    if (normalizedTime == kDefaultTime) {
        // A current state that is being faded out does not count as already playing: Play then
        // drops the fade and starts it again at 0.
        if (l.current == si && l.next < 0) return;
        normalizedTime = 0.0f;
    }
    Begin(li, si, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float seconds, int layer, float normalizedTimeOffset) {
    int li, si;
    if (!ResolveOrWarn(state, layer, li, si)) return;
    Layer& l = _layers[static_cast<std::size_t>(li)];
    if (l.next == si || (l.next < 0 && l.current == si)) return;  // already there or on its way
    const float offset = std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0.0f;
    // A zero, negative or NaN duration switches at once, as does a layer with no current state to
    // fade from.
    if (!(seconds > 0.0f) || l.current < 0) {
        Begin(li, si, offset);
        return;
    }
    // Overwrites a fade already running: with A fading to B, a call for C gives A fading to C from
    // the start, and B's clock is lost.
    l.next = si;
    l.nextTime = offset;
    l.nextEntered = true;
    l.fadeElapsed = 0.0f;
    l.fadeDuration = seconds;
}

AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
    AnimatorStateInfo info;
    // The empty name makes valid() false; this is how GetNextAnimatorStateInfo answers when no
    // fade runs, since next is then -1.
    if (state < 0) return info;
    const AnimatorState& s = StateAt(layer, state);
    info.name = s.name;
    info.fullPath = _controller->layers[static_cast<std::size_t>(layer)].name + "." + s.name;
    info.tag = s.tag;
    info.normalizedTime = time;
    info.length = s.length;
    info.speed = s.speed;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const Layer& l = _layers[static_cast<std::size_t>(layer)];
    return Info(layer, l.current, l.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const Layer& l = _layers[static_cast<std::size_t>(layer)];
    return Info(layer, l.next, l.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && _layers[static_cast<std::size_t>(layer)].next >= 0;
}

// ---------------------------------------------------------------- stepping

void Animator::Advance(int layer, int state, float& time, bool& entered, float dt, bool fireEvents, float& before) {
    // Moves one clock by dt seconds and queues the events it passes. The old time goes back
    // through `before`, which Step needs for the exit time test.
    const AnimatorState& s = StateAt(layer, state);
    before = time;
    // Passes per second: a 2 second state at speed 1 gains 0.05 in a step of 0.1 seconds.
    const float rate = s.speed / Mathf::Max(s.length, kMinLength);
    const float now = time + dt * rate;
    // Events are raised only while the clock moves forward, so a state with negative speed raises
    // none.
    if (fireEvents && now > time) {
        for (const AnimationEvent& e : s.events) {
            // The span excludes its start and includes its end, so an event on the border of two
            // steps fires in just one of them. `entered` adds the start itself, which lets an
            // event at 0 fire when the state begins there.
            auto crossed = [&](float t) { return (t > before || (entered && t == before)) && t <= now; };
            if (s.loop) {
                // Tries the event in each pass the step touches. From 0.9 to 1.2 with an event at
                // 0.1, pass 0 gives 0.1 (too early) and pass 1 gives 1.1, which fires.
                const int first = static_cast<int>(std::floor(before));
                const int last = std::min(static_cast<int>(std::floor(now)), first + kMaxLoopsPerStep);
                for (int n = first; n <= last; ++n)
                    if (crossed(static_cast<float>(n) + e.time)) _pending.push_back(e);
            } else if (crossed(e.time)) {
                _pending.push_back(e);
            }
        }
    }
    // Neither wrapped nor clamped: a looping state counts on through 1, 2, 3, and a non-looping
    // one runs past 1, so exit times above 1 can be reached.
    time = now;
    entered = false;
}

bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    // All conditions must hold, and an empty list holds, leaving the decision to the exit time.
    for (const AnimatorCondition& c : t.conditions) {
        const int i = _controller->ParameterIndex(c.parameter);
        if (i < 0) return false;
        const auto& p = _controller->parameters[static_cast<std::size_t>(i)];
        const Value& v = _values[static_cast<std::size_t>(i)];
        float number = 0.0f;
        switch (p.type) {
            case AnimatorControllerParameterType::Float: number = v.f; break;
            case AnimatorControllerParameterType::Int: number = static_cast<float>(v.i); break;
            // Bools and triggers become 1 or 0, so If and IfNot work on them as on numbers.
            // Greater and Less are strict: 0.5 is not greater than a threshold of 0.5.
            default: number = v.b ? 1.0f : 0.0f; break;
        }
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: holds = number != 0.0f; break;
            case AnimatorConditionMode::IfNot: holds = number == 0.0f; break;
            case AnimatorConditionMode::Greater: holds = number > c.threshold; break;
            case AnimatorConditionMode::Less: holds = number < c.threshold; break;
            case AnimatorConditionMode::Equals: holds = number == c.threshold; break;
            case AnimatorConditionMode::NotEqual: holds = number != c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::ExitReached(const AnimatorStateTransition& t, const AnimatorState& s, float before, float now) const {
    if (!t.hasExitTime) return true;
    if (s.loop && t.exitTime < 1.0f) {
        // Once per loop, at the exit time's place within it.
        const int first = static_cast<int>(std::floor(before));
        // With exit time 0.75, a step from 1.7 to 1.8 passes 1.75 and succeeds; the next, from 1.8
        // to 1.9, fails until 2.75 comes round. The conditions must therefore hold in the very
        // step that passes the point.
        const int last = std::min(static_cast<int>(std::floor(now)), first + kMaxLoopsPerStep);
        for (int n = first; n <= last; ++n) {
            const float point = static_cast<float>(n) + t.exitTime;
            if (point > before && point <= now) return true;
        }
        return false;
    }
    // For non-looping states and exit times of 1 or more the test stays true once passed, so a
    // condition that comes true later can still start the transition.
    return now >= t.exitTime;
}

void Animator::StartTransition(int layer, const Transition& t) {
    Layer& l = _layers[static_cast<std::size_t>(layer)];
    // Lowers each trigger the transition tested. Values are shared by all layers and layers run in
    // order, so a later layer in the same step already finds the trigger down.
    for (const AnimatorCondition& c : t.data->conditions) {
        const int i = _controller->ParameterIndex(c.parameter);
        if (i >= 0 &&
            _controller->parameters[static_cast<std::size_t>(i)].type == AnimatorControllerParameterType::Trigger)
            _values[static_cast<std::size_t>(i)].b = false;
    }
    float seconds = t.data->duration;
    // A relative duration is a share of the state being left: 0.25 of a 2 second state is 0.5
    // seconds. It has to be worked out before the current state changes.
    if (!t.data->hasFixedDuration && l.current >= 0) seconds *= StateAt(layer, l.current).length;
    if (!(seconds > 0.0f) || l.current < 0) {
        Begin(layer, t.destination, t.data->offset);
        return;
    }
    l.next = t.destination;
    l.nextTime = t.data->offset;
    l.nextEntered = true;
    l.fadeElapsed = 0.0f;
    l.fadeDuration = seconds;
}

void Animator::Step(float deltaTime) {
    if (!_controller) return;
    // A bad or negative frame time, or a negative speed, counts as 0 and holds the clocks still.
    // Only a state's own speed can run one backwards.
    const float dt = (std::isfinite(deltaTime) ? Mathf::Max(0.0f, deltaTime) : 0.0f) * Mathf::Max(0.0f, _speed);
    for (int li = 0; li < layerCount(); ++li) {
        Layer& l = _layers[static_cast<std::size_t>(li)];
        if (l.current < 0) continue;
        // A layer at weight 0 still advances and takes transitions, but its events are not raised.
        const bool events = l.weight > 0.0f;
        float before = 0.0f;
        Advance(li, l.current, l.time, l.entered, dt, events, before);
        const float now = l.time;
        if (l.next >= 0) {
            float nextBefore = 0.0f;
            // Both states of a fade move on, and both may raise events.
            Advance(li, l.next, l.nextTime, l.nextEntered, dt, events, nextBefore);
            l.fadeElapsed += dt;
            if (l.fadeElapsed >= l.fadeDuration) {
                l.current = l.next;
                l.time = l.nextTime;
                // The clock has already covered its entry time during the fade; leaving this set
                // could fire an event at the present time twice.
                l.entered = false;
                l.next = -1;
                l.fadeElapsed = l.fadeDuration = 0.0f;
            }
            // No transition is considered in a step that began with a fade, not even the one that
            // ends it; the new state's transitions wait for the next step.
            continue;
        }
        const AnimatorState& s = StateAt(li, l.current);
        auto fires = [&](const Transition& t) {
            return ConditionsHold(*t.data) && ExitReached(*t.data, s, before, now);
        };
        const Transition* chosen = nullptr;
        for (const Transition& t : l.anyState) {
            // Otherwise an any-state transition would restart its own target in every step its
            // conditions hold.
            if (t.destination == l.current && !t.data->canTransitionToSelf) continue;
            if (fires(t)) {
                chosen = &t;
                break;
            }
        }
        // List order is priority: the first transition that fires wins, and the state's own are
        // tried only if no any-state one did.
        if (!chosen)
            for (const Transition& t : l.transitions[static_cast<std::size_t>(l.current)])
                if (fires(t)) {
                    chosen = &t;
                    break;
                }
        if (chosen) StartTransition(li, *chosen);
    }
    // Runs after the layer loop, so handlers that call Play or change the controller do not alter
    // layers while they are being stepped.
    Dispatch();
}

void Animator::Dispatch() {
    if (_pending.empty()) return;
    std::vector<AnimationEvent> events;
    // Handlers may step this animator again or set a controller, which fills or clears _pending;
    // the local list stays intact meanwhile.
    events.swap(_pending);
    for (const AnimationEvent& e : events) {
        bool received = false;
        for (AnimationEventHandlers* receiver : gameObject().GetComponents<AnimationEventHandlers>()) {
            auto it = receiver->animationEvents.find(e.functionName);
            // An entry without a function is passed over, as calling an empty std::function
            // throws, and it does not count as a receiver.
            if (it == receiver->animationEvents.end() || !it->second) continue;
            received = true;
            // A throwing handler is logged and still counts as having received the event; the
            // remaining receivers and events go on.
            try {
                it->second(e.intParameter);
            } catch (const std::exception& ex) {
                Log::Exception("AnimationEvent '" + e.functionName + "': " + ex.what());
            }
        }
        if (!received)
            WarnOnce("#event" + e.functionName,
                     "AnimationEvent '" + e.functionName + "' on '" + gameObject().name() + "' has no receiver");
    }
}

}  // namespace engine
