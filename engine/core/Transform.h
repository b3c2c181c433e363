#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;

class Transform {
public:
    // Taking a reference rules out a transform without an object. The object must outlive the
    // transform, since only its address is kept.
    explicit Transform(GameObject& owner) : _gameObject(&owner) {}
    // A copy would hold the same parent and child pointers while those relatives still pointed at
    // the first transform, so copying is disabled.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *_gameObject; }

    Vector3 localPosition() const { return _localPosition; }
    // Touch() runs after the write and without comparing values, so setting the same position
    // again counts as an edit too.
    void SetLocalPosition(const Vector3& p) {
        _localPosition = p;
        Touch();
    }
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& q) {
        _localRotation = q;
        Touch();
    }
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s) {
        _localScale = s;
        Touch();
    }
    // Derived from the quaternion on each call, so the angles may come back in another equivalent
    // form: 370 degrees about one axis is the same rotation as 10.
    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
        SetPosition(p);
        SetRotation(q);
    }

    // Turns a fixed unit axis by the world rotation. Scale and position play no part.
    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void Translate(const Vector3& delta, bool worldSpace = false);

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    // Hierarchy.
    Transform* parent() const { return _parent; }
    Transform& root();
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    // This is the live list, not a copy. Adding or removing children while looping over it can
    // invalidate the iterators.
    const std::vector<Transform*>& children() const { return _children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // By name, or a path of names separated by '/', among the descendants.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    void DetachChildren();

    // Changes whenever this transform's world pose may have changed (own or an ancestor's edit),
    // so that modules can tell a moved body without a callback per edit.
    std::uint64_t worldVersion() const;
    // Changes with this transform's own edits (not its ancestors').
    std::uint64_t version() const { return _version; }
    // Changes when the object's make-up may have: activated or deactivated, a component added,
    // enabled, disabled or destroyed, a child added, reordered or removed, or (through
    // NoteContentChanged) a setting its components are drawn or laid out from. What is worked
    // out from a subtree (the UI's layout) is kept while none of these changed in it.
    std::uint64_t contentVersion() const { return _contentVersion; }
    void NoteContentChanged();

private:
    friend class GameObject;
    friend class Engine;
    void Touch();

    GameObject* _gameObject;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition = Vector3::zero;
    Quaternion _localRotation = Quaternion::identity;
    Vector3 _localScale = Vector3::one;
    std::uint64_t _version = 0;
    std::uint64_t _contentVersion = 0;
};

}  // namespace engine
