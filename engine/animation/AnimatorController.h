#pragma once
// The asset an Animator runs: parameters, and layers of states joined by transitions.
// Built by content in code and shared by every animator that uses it:
//
//   auto c = std::make_shared<AnimatorController>("Character");
//   c->AddParameter("Speed", AnimatorControllerParameterType::Float);
//   auto& base = c->AddLayer("Base Layer");
//   base.AddState("Idle", 1.0f, true).tag = "Idle";
//   base.AddState("Movement", 0.8f, true).AddEvent(0.5f, "Footstep", 1);
//   base.FindState("Idle")->AddTransition("Movement").AddCondition(AnimatorConditionMode::Greater, 0.1f, "Speed");
//
// States have no pose data: the engine has no skinned meshes, so a state is its clock (length,
// speed, loop), its tag and the events it raises.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// If / IfNot: a bool or trigger is set / clear. Greater, Less: a float or int against the
// threshold. Equals, NotEqual: an int (or float) equal to the threshold.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

// Calls the handler named `functionName` on the animator's object, with `intParameter`,
// when the state's clock passes `time` (normalised: 0 its start, 1 its end; once per loop).
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    int intParameter = 0;
};

struct AnimatorStateTransition {
    std::string destinationState;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;            // normalised time of the source state it waits for
    float duration = 0.0f;            // cross-fade; 0 switches at once
    bool hasFixedDuration = true;     // duration in seconds, else in lengths of the source state
    float offset = 0.0f;              // normalised time the destination starts at
    bool canTransitionToSelf = true;  // any-state transitions only

    AnimatorStateTransition& AddCondition(AnimatorConditionMode mode, float threshold, std::string parameter);
};

struct AnimatorState {
    std::string name;
    std::string tag;
    float length = 1.0f;  // seconds at speed 1
    float speed = 1.0f;
    bool loop = false;
    std::vector<AnimationEvent> events;
    std::deque<AnimatorStateTransition> transitions;  // checked in order

    AnimatorStateTransition& AddTransition(std::string destination);
    AnimatorState& AddEvent(float normalizedTime, std::string functionName, int intParameter = 0);
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1.0f;  // the first layer always weighs 1
    std::string defaultState;    // the first state added when left empty
    std::deque<AnimatorState> states;
    std::deque<AnimatorStateTransition> anyStateTransitions;  // checked before the current state's

    AnimatorState& AddState(std::string name, float length = 1.0f, bool loop = false);
    AnimatorStateTransition& AddAnyStateTransition(std::string destination);
    AnimatorState* FindState(std::string_view name);
    const AnimatorState* FindState(std::string_view name) const;
    int IndexOf(std::string_view stateName) const;  // -1 when absent
    int defaultStateIndex() const;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller") : name(std::move(name)) {}

    AnimatorController& AddParameter(std::string parameterName, AnimatorControllerParameterType type);
    AnimatorController& AddFloat(std::string parameterName, float defaultValue);
    AnimatorController& AddInt(std::string parameterName, int defaultValue);
    AnimatorController& AddBool(std::string parameterName, bool defaultValue);
    AnimatorControllerLayer& AddLayer(std::string layerName, float defaultWeight = 1.0f);

    int ParameterIndex(std::string_view parameterName) const;  // -1 when absent
    int LayerIndex(std::string_view layerName) const;          // -1 when absent

    // Controllers by resource path, registered by content.
    static void Register(std::string path, std::shared_ptr<const AnimatorController> controller);
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);
    static void ClearRegistry();

    std::string name;
    std::vector<AnimatorControllerParameter> parameters;
    std::deque<AnimatorControllerLayer> layers;
};

}  // namespace engine
