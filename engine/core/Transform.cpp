#include "engine/core/Transform.h"

#include <algorithm>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// Shared by all transforms, so a later change anywhere has a higher stamp than every earlier one.
std::uint64_t g_transformClock = 1;
}

void Transform::NoteContentChanged() { _contentVersion = ++g_transformClock; }

void Transform::Touch() { _version = ++g_transformClock; }

// Takes the newest stamp on the way to the root. With own stamp 5 and parent stamp 9 the result is
// 9; if the parent then moves and gets 13, it becomes 13 without touching the child.
std::uint64_t Transform::worldVersion() const {
    std::uint64_t v = _version;
    for (const Transform* p = _parent; p; p = p->_parent) v = std::max(v, p->_version);
    return v;
}

Vector3 Transform::position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const { return _parent ? (_parent->rotation() * _localRotation) : _localRotation; }

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(_parent ? (Quaternion::Inverse(_parent->rotation()) * q) : q);
}

// Multiplies scales axis by axis and ignores rotation, so it is only approximate under a rotated
// parent with uneven scale.
Vector3 Transform::lossyScale() const {
    Vector3 s = _localScale;
    for (const Transform* p = _parent; p; p = p->_parent) s = Vector3::Scale(s, p->_localScale);
    return s;
}

// Scales, rotates, then moves, and repeats this in each ancestor. With position x = 1, scale 2 and
// no rotation, x = 3 becomes 1 + 2 * 3 = 7.
Vector3 Transform::TransformPoint(const Vector3& p) const {
    Vector3 local = _localPosition + _localRotation * Vector3::Scale(_localScale, p);
    return _parent ? _parent->TransformPoint(local) : local;
}

// Undoes TransformPoint in reverse order, outermost ancestor first: x = 7 gives (7 - 1) / 2 = 3.
// An axis with zero scale cannot be inverted and yields 0 instead of infinity.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 inParent = _parent ? _parent->InverseTransformPoint(p) : p;
    Vector3 unrotated = Quaternion::Inverse(_localRotation) * (inParent - _localPosition);
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return Vector3(safeDiv(unrotated.x, _localScale.x), safeDiv(unrotated.y, _localScale.y),
                   safeDiv(unrotated.z, _localScale.z));
}

// Leaves out positions, since a vector is an offset; rotation and scale still apply.
Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 local = _localRotation * Vector3::Scale(_localScale, v);
    return _parent ? _parent->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 inParent = _parent ? _parent->InverseTransformVector(v) : v;
    Vector3 unrotated = Quaternion::Inverse(_localRotation) * inParent;
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return Vector3(safeDiv(unrotated.x, _localScale.x), safeDiv(unrotated.y, _localScale.y),
                   safeDiv(unrotated.z, _localScale.z));
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the present rotation stays.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    Quaternion r = Quaternion::Euler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (worldSpace)
        SetRotation(r * rotation());
    else
        SetLocalRotation(_localRotation * r);
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    NoteContentChanged();
    if (_parent) _parent->NoteContentChanged();
    if (parent) parent->NoteContentChanged();
    // A transform cannot become a descendant of itself.
    for (Transform* p = parent; p; p = p->_parent)
        if (p == this) return;

    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    GameObject& go = *_gameObject;
    const bool wasActive = go.activeInHierarchy();

    if (_parent) std::erase(_parent->_children, this);
    _parent = parent;
    if (parent) {
        parent->_children.push_back(this);
        // A child lives in its parent's scene.
        std::function<void(Transform&)> adopt = [&](Transform& t) {
            t._gameObject->_scene = parent->_gameObject->_scene;
            for (Transform* c : t._children) adopt(*c);
        };
        adopt(*this);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one;
        auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        _localScale = Vector3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                              safeDiv(worldScale.z, parentScale.z));
    }
    Touch();

    go.RefreshActiveInHierarchy();
    if (go._building || !Engine::HasCurrent() || !go.IsAlive()) return;
    if (!wasActive && go.activeInHierarchy())
        Engine::Current().ActivateSubtree(go);
    else if (wasActive && !go.activeInHierarchy())
        Engine::Current().DeactivateSubtree(go);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!_parent) {
        // Roots: position among the scene's roots in creation order.
        int i = 0;
        for (const auto& o : Engine::Current().objects()) {
            if (o->transform()._parent || o->scene() != _gameObject->scene()) continue;
            if (&o->transform() == this) return i;
            ++i;
        }
        return 0;
    }
    auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(it - _parent->_children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    _parent->NoteContentChanged();
    auto& siblings = _parent->_children;
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(static_cast<int>(_parent->_children.size()));
}

// Matches one path part per level among direct children, including inactive ones. The first living
// match is final: with two children named "Arm", "Arm/Hand" is searched only under the first. An
// empty path gives nullptr, and "Arm/" finds the same as "Arm".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->_children) {
            if (c->_gameObject->name() == part && c->_gameObject->IsAlive()) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

void Transform::DetachChildren() {
    // SetParent removes each child from _children, so the loop needs a copy.
    auto children = _children;
    for (Transform* c : children) c->SetParent(nullptr, true);
}

}  // namespace engine
