/*
 * Builds destructible objects from matching intact and broken models, and swaps a tool's children
 * for templates. PrepareObjects finds the pairs by name, instantiates both halves and hands each
 * pair to a DestructedObjectPrepareTool, whose PrepareObject does the wiring. StaticMesh and Smoke
 * must be set on that tool before the call, because PrepareObject reads them. The swap is spread
 * over time: StartReplacing only raises the `replace` flag, and Update then handles one child per
 * pass until none are left or the destination is gone.
 */
#include "devtools/authoring/DestructPreparation.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "match/destruction/Destruct.h"
#include "match/destruction/DestructParent.h"

namespace {

// The length test comes first because std::equal reads as many characters from b as a holds.
// "Crate" matches "crate" but not "Crates".
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, which a plain char can
               // hold for non-ASCII letters, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// ---------------------------------------------------------------- DestructedObjectPrepareTool

void DestructedObjectPrepareTool::PrepareObject() {
    engine::GameObject& broken = gameObject();
    _parts.clear();
    engine::Vector3 extents;
    for (engine::MeshRenderer* part : broken.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        _parts.emplace_back(part);
        // A sum of the pieces' half sizes, not the box around them all. Four pieces of (1, 1, 1)
        // give (4, 4, 4), whatever the gaps between them.
        extents += part->bounds().extents;
    }

    auto* destruct = broken.AddComponent<Destruct>();
    for (const auto& ref : _parts) {
        engine::MeshRenderer* part = ref.Get();
        const engine::Vector3 e = part->bounds().extents;
        // The length of the half-size vector drives the physics values below. For e = (3, 4, 0) it
        // is 5, which gives mass 1000, drag 0.5 and angular drag 1.
        const float size = e.magnitude();
        // The piece's own box stands in for its convex hull: a moving body needs a closed shape.
        const engine::Vector3 scale = part->transform().lossyScale();
        // Doubles the half size and divides by the world scale, so the box comes out right once
        // the piece's own scale is applied: e.x = 1.5 at scale 3 gives 1. A flattened axis gets 0
        // instead of a division by zero.
        const engine::Vector3 local(scale.x != 0.0f ? e.x * 2.0f / scale.x : 0.0f,
                                    scale.y != 0.0f ? e.y * 2.0f / scale.y : 0.0f,
                                    scale.z != 0.0f ? e.z * 2.0f / scale.z : 0.0f);
        part->gameObject().AddComponent<engine::BoxCollider>(local);
        auto* body = part->gameObject().AddComponent<engine::Rigidbody>();
        body->SetMass(size * 200.0f);
        body->SetDrag(size / 10.0f);
        body->SetAngularDrag(size / 5.0f);
        // The part and the Destruct's Objects list refer to the same body.
        part->gameObject().AddComponent<DestructPart>()->Physics = body;
        destruct->Objects.emplace_back(body);
    }

    // Half the summed extents serves as the size of the whole object; it sets the smoke volume,
    // the burst, the health and the trigger below.
    const engine::Vector3 size = extents / 2.0f;
    engine::ParticleSystem* smoke = nullptr;
    if (Smoke) {
        // Placed under the broken object, so the smoke instance is hidden with it at the end.
        engine::GameObject* instance =
            engine::Instantiate(*Smoke, broken.transform().position(), engine::Quaternion::identity, &broken.transform());
        smoke = instance ? instance->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
        if (smoke) {
            smoke->shape.scale = size;
            // Raised by half its height so the volume starts at the instance's origin: a height of
            // 2 is centred at 1 and spans 0 to 2.
            smoke->shape.position = engine::Vector3(0.0f, size.y / 2.0f, 0.0f);
            engine::ParticleBurst burst = smoke->emission.GetBurst(0);
            // Larger objects smoke more: a size of length 5 gives 500 particles, with fractions
            // cut off.
            burst.count = static_cast<int>(size.magnitude() * 100.0f);
            // An emission without bursts gets this one appended; otherwise the first is
            // overwritten and later ones stay as they are.
            if (smoke->emission.burstCount() == 0)
                smoke->emission.bursts.push_back(burst);
            else
                smoke->emission.SetBurst(0, burst);
        }
    }

    // The pieces and the smoke are set up by now. Without an intact object, the DestructParent,
    // the trigger and the holder are left out.
    engine::GameObject* intact = StaticMesh.Get();
    if (!intact) {
        engine::Log::Error("DestructedObjectPrepareTool: no intact object for " + broken.name());
        return;
    }
    auto* destructible = intact->AddComponent<DestructParent>();
    destructible->Replacement = &broken;
    destructible->Smoke = smoke;
    // Health grows with size: a length of 5 gives 50.
    destructible->Health = size.magnitude() * 10.0f;
    // Half as wide and deep as the size but full height, and centred at half height so it rises
    // from the object's origin.
    auto* trigger = intact->AddComponent<engine::BoxCollider>(engine::Vector3(size.x * 0.5f, size.y, size.z * 0.5f),
                                                              engine::Vector3(0.0f, size.y / 2.0f, 0.0f));
    trigger->SetIsTrigger(true);

    engine::GameObject* holder = engine::GameObject::Create(broken.name());
    // Copied before the broken object is moved under the holder, since its local scale is relative
    // to the parent it has now.
    holder->transform().SetPosition(broken.transform().position());
    holder->transform().SetRotation(broken.transform().rotation());
    holder->transform().SetLocalScale(broken.transform().localScale());
    intact->transform().SetParent(&holder->transform(), true);
    // Puts the intact object on the holder's origin, which is where the broken one stands,
    // wherever it was before.
    intact->transform().SetLocalPosition(engine::Vector3::zero);
    broken.transform().SetParent(&holder->transform(), true);
    broken.SetActive(false);
}

std::vector<IEditorCommands::Command> DestructedObjectPrepareTool::EditorCommands() {
    return {{"PrepareObject", [this] { PrepareObject(); }}};
}

// ---------------------------------------------------------------- PrepareAllDestructedObjects

std::string PrepareAllDestructedObjects::TemplateName(const engine::Template& t) {
    // "Destroyed/Crate" gives "Crate"; a path without a slash is returned whole.
    const std::size_t slash = t.path.find_last_of('/');
    return slash == std::string::npos ? t.path : t.path.substr(slash + 1);
}

void PrepareAllDestructedObjects::PrepareObjects() {
    allStaticMeshes = engine::Resources::LoadAllTemplates(IntactFolder);
    allDestructedMeshes = engine::Resources::LoadAllTemplates(BrokenFolder);
    for (const engine::Template* intact : allStaticMeshes) {
        for (const engine::Template* brokenTemplate : allDestructedMeshes) {
            // The search goes on after a match, so two broken templates of the same name each get
            // their own intact copy.
            if (!SameIgnoringCase(TemplateName(*intact), TemplateName(*brokenTemplate))) continue;
            engine::GameObject* broken =
                engine::Instantiate(*brokenTemplate, transform().position(), engine::Quaternion::identity);
            // PrepareObject names the holder after the broken object, so this name ends up on the
            // finished pair.
            broken->SetName(TemplateName(*brokenTemplate));
            auto* tool = broken->AddComponent<DestructedObjectPrepareTool>();
            if (Smoke) tool->Smoke = Smoke;
            // Reaches direct children only; renderers deeper down keep their materials, though
            // PrepareObject still treats them as pieces.
            for (int i = 0; i < broken->transform().childCount(); ++i)
                if (auto* renderer = broken->transform().GetChild(i)->gameObject().GetComponent<engine::MeshRenderer>())
                    renderer->SetSharedMaterial(DefaultMat);

            engine::GameObject* whole =
                engine::Instantiate(*intact, broken->transform().position(), broken->transform().rotation());
            whole->SetName(TemplateName(*intact));
            if (auto* renderer = whole->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(DefaultMat);
            tool->StaticMesh = whole;
            tool->PrepareObject();
        }
    }
}

void PrepareAllDestructedObjects::StartReplacing() {
    if (!parent) {
        engine::Log::Error("Transfering Parent is NULL return");
        return;
    }
    // Kept for the progress log only; the end of the run is decided by the live child count.
    total = transform().childCount();
    replace = true;
}

void PrepareAllDestructedObjects::Update() {
    // Despite its name, currentTime holds the moment after which the next swap may happen. It runs
    // on real time, not on the game's own clock.
    if (!replace || engine::Time::realtimeSinceStartup() <= currentTime) return;
    // Looked up again on each pass, since the destination can disappear after StartReplacing
    // checked it.
    engine::GameObject* destinationObject = parent.Get();
    engine::Transform* destination = destinationObject ? &destinationObject->transform() : nullptr;
    if (!destination) {
        replace = false;
        return;
    }
    if (transform().childCount() == 0) {
        replace = false;
        engine::Log::Info("Replaced " + std::to_string(transform().childCount()));
        return;
    }
    // Taking index 0 each time works because a handled child leaves the list: with A, B and C, B
    // is first once A is gone.
    engine::GameObject& child = transform().GetChild(0)->gameObject();
    // An empty list leaves the run armed, so it carries on once prefabs are filled in.
    if (prefabs.empty()) return;
    const auto match = std::find_if(prefabs.begin(), prefabs.end(), [&](const engine::Template* t) {
        // Case matters here, and list order decides: a child "CrateBig" takes "Crate" if that
        // stands before "CrateBig" in prefabs.
        return t && child.name().find(TemplateName(*t)) != std::string::npos;
    });
    // A child without a match is moved over unchanged. Left in place, it would stay first and
    // block those behind it.
    if (match == prefabs.end()) {
        child.transform().SetParent(destination, true);
        return;
    }
    // Position and rotation come from the child; its scale is not passed on.
    engine::Instantiate(**match, child.transform().position(), child.transform().rotation(), destination);
    engine::Log::Info("Name: " + child.name() + " / " + TemplateName(**match) +
                      " / ChildIndex: " + std::to_string(destination->childCount()) + " / " + std::to_string(total));
    // Off the tool at once, so the next look at its children no longer sees it.
    child.transform().SetParent(nullptr, true);
    engine::Object::Destroy(&child);
    currentTime = engine::Time::realtimeSinceStartup() + delay;
    if (transform().childCount() == 0) {
        replace = false;
        engine::Log::Info("Replaced ");
    }
}

void PrepareAllDestructedObjects::TESTCOUNT() { engine::Log::Info(std::to_string(transform().childCount())); }

void PrepareAllDestructedObjects::TestNames() {
    // A dry run of the matching in Update. It logs each template that fits, not just the first, so
    // several lines for one child show that list order will decide.
    for (int i = 0; i < transform().childCount(); ++i) {
        const std::string& name = transform().GetChild(i)->gameObject().name();
        for (const engine::Template* t : prefabs)
            if (t && name.find(TemplateName(*t)) != std::string::npos)
                engine::Log::Info(name + " / " + TemplateName(*t));
    }
}

std::vector<IEditorCommands::Command> PrepareAllDestructedObjects::EditorCommands() {
    return {{"PrepareObjects", [this] { PrepareObjects(); }}, {"StartReplacing", [this] { StartReplacing(); }},
            {"StopReplacing", [this] { StopReplacing(); }},   {"TESTCOUNT", [this] { TESTCOUNT(); }},
            {"TestNames", [this] { TestNames(); }}};
}
