#pragma once
// A k-d tree of scene components by the position of their object, for nearest-neighbour and
// radius queries in three dimensions or in the horizontal (x/z) plane. Besides the tree links
// every node sits on a list in insertion order, used for enumeration and rebuilding.
//
// Positions are read when a node is added (and on every rebuild); a moved object is found at
// its new place only after UpdatePositions. Distances are compared squared.
#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

template <class T>
class KdTree {
public:
    class KdNode {
    public:
        T* Component() const { return component.Get(); }

        engine::Ref<T> component;
        int level = 0;
        KdNode* left = nullptr;
        KdNode* right = nullptr;
        KdNode* next = nullptr;  // insertion order

    private:
        friend class KdTree;
        engine::Vector3 _position;  // where the object stood when the node was (re)inserted
    };

    explicit KdTree(bool just2D = false) : _just2D(just2D) {}
    KdTree(const KdTree&) = delete;
    KdTree& operator=(const KdTree&) = delete;
    KdTree(KdTree&&) noexcept = default;
    KdTree& operator=(KdTree&&) noexcept = default;

    int Count() const { return _count; }
    bool IsReadOnly() const { return false; }
    bool Just2D() const { return _just2D; }
    float AverageSearchLength() const { return _averageSearchLength; }
    float AverageSearchDeep() const { return _averageSearchDeep; }

    // The component at `key` in insertion order; nothing past the end (or once destroyed).
    T* operator[](int key) const {
        if (key < 0 || key >= _count) return nullptr;
        return _nodes[static_cast<std::size_t>(key)]->Component();
    }

    void Add(T* item) {
        _nodes.push_back(std::make_unique<KdNode>());
        KdNode* node = _nodes.back().get();
        node->component = item;
        Insert(node, PositionOf(item));
    }
    template <class List>
    void AddAll(const List& items) {
        for (T* item : items) Add(item);
    }

    KdTree FindAll(const std::function<bool(T*)>& match) const {
        KdTree out(_just2D);
        for (KdNode* n = First(); n; n = n->next)
            if (match(n->Component())) out.Add(n->Component());
        return out;
    }
    int CountAll(const std::function<bool(T*)>& match) const {
        int n = 0;
        for (KdNode* node = First(); node; node = node->next)
            if (match(node->Component())) ++n;
        return n;
    }
    std::vector<T*> ToList() const {
        std::vector<T*> out;
        out.reserve(static_cast<std::size_t>(_count));
        for (KdNode* n = First(); n; n = n->next) out.push_back(n->Component());
        return out;
    }

    // Removes the i-th node in insertion order and rebuilds from the rest.
    void RemoveAt(int i) {
        if (i < 0 || i >= _count) throw std::out_of_range("KdTree.RemoveAt: index " + std::to_string(i));
        _nodes.erase(_nodes.begin() + i);
        Rebuild(false);
    }
    void RemoveAll(const std::function<bool(T*)>& match) {
        std::erase_if(_nodes, [&match](const std::unique_ptr<KdNode>& n) { return match(n->Component()); });
        Rebuild(false);
    }

    void Clear() {
        _root = nullptr;
        _last = nullptr;
        _count = 0;
        _nodes.clear();
    }

    // Rebuilds from every node in insertion order, reading each object's current position.
    void UpdatePositions() { Rebuild(true); }
    // At most `rate` rebuilds per second of level time.
    void UpdatePositions(float rate) {
        const float now = engine::Time::timeSinceLevelLoad();
        if (now < _LastUpdate + 1.0f / rate) return;
        _LastUpdate = now;
        UpdatePositions();
    }

    T* FindClosest(const engine::Vector3& position) { return Nearest(position, nullptr, nullptr); }
    T* FindClosestExceptSelf(const engine::Vector3& position, T* self) { return Nearest(position, nullptr, self); }
    // The components the nearest search visited, in visiting order.
    std::vector<T*> FindClose(const engine::Vector3& position) {
        std::vector<T*> visited;
        Nearest(position, &visited, nullptr);
        return visited;
    }

    // Every component within `radius`, a point exactly at the radius included. `matches` is
    // cleared first.
    std::vector<T*>& FindRange(const engine::Vector3& position, float radius, std::vector<T*>& matches) {
        matches.clear();
        if (!_root) return matches;
        const float rr = radius * radius;
        OpenQueue();
        int read = 0;
        int write = 0;
        _open[static_cast<std::size_t>(write++)] = _root;
        while (read < write) {
            KdNode* node = _open[static_cast<std::size_t>(read++)];
            if (SqrDistance(node->_position, position) <= rr) matches.push_back(node->Component());
            const float d = Split(node->_position, node->level) - Split(position, node->level);
            // Squared forms of d > -radius and d <= radius, so that pruning agrees exactly with
            // the inclusion test above, down to the rounding.
            if (node->left && (d >= 0.0f || d * d <= rr)) _open[static_cast<std::size_t>(write++)] = node->left;
            if (node->right && (d <= 0.0f || d * d <= rr)) _open[static_cast<std::size_t>(write++)] = node->right;
        }
        _averageSearchLength = (99.0f * _averageSearchLength + static_cast<float>(read)) / 100.0f;
        return matches;
    }

    // Enumeration in insertion order.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;
        explicit Iterator(KdNode* n) : _n(n) {}
        T* operator*() const { return _n->Component(); }
        Iterator& operator++() {
            _n = _n->next;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            _n = _n->next;
            return old;
        }
        bool operator==(const Iterator& o) const { return _n == o._n; }

    private:
        KdNode* _n;
    };
    Iterator begin() const { return Iterator(First()); }
    Iterator end() const { return Iterator(nullptr); }

private:
    static engine::Vector3 PositionOf(T* item) {
        return engine::IsAlive(item) ? item->transform().position() : engine::Vector3::zero;
    }

    KdNode* First() const { return _nodes.empty() || !_root ? nullptr : _nodes.front().get(); }

    float Split(const engine::Vector3& p, int level) const {
        if (_just2D) return (level % 2 == 0) ? p.x : p.z;
        switch (level % 3) {
            case 0: return p.x;
            case 1: return p.y;
            default: return p.z;
        }
    }
    float SqrDistance(const engine::Vector3& a, const engine::Vector3& b) const {
        const float dx = a.x - b.x;
        const float dz = a.z - b.z;
        if (_just2D) return dx * dx + dz * dz;
        const float dy = a.y - b.y;
        return dx * dx + dy * dy + dz * dz;
    }

    void Insert(KdNode* node, const engine::Vector3& position) {
        ++_count;
        node->_position = position;
        node->level = 0;
        node->left = nullptr;
        node->right = nullptr;
        node->next = nullptr;
        KdNode* parent = nullptr;
        for (KdNode* at = _root; at;) {
            parent = at;
            at = Split(position, at->level) < Split(at->_position, at->level) ? at->left : at->right;
        }
        if (_last) _last->next = node;
        _last = node;
        if (!parent) {
            _root = node;
            return;
        }
        node->level = parent->level + 1;
        if (Split(position, parent->level) < Split(parent->_position, parent->level))
            parent->left = node;
        else
            parent->right = node;
    }

    // Re-inserts every node in insertion order; `readPositions` reads the objects again.
    void Rebuild(bool readPositions) {
        _root = nullptr;
        _last = nullptr;
        _count = 0;
        for (auto& n : _nodes) {
            const engine::Vector3 p = (readPositions && n->component) ? PositionOf(n->Component()) : n->_position;
            Insert(n.get(), p);
        }
    }

    // The search queue: one slot per node plus an end marker, so a search that queues every
    // node never reads past the end.
    void OpenQueue() {
        const std::size_t needed = static_cast<std::size_t>(_count) + 1;
        if (_open.size() < needed) _open.resize(needed);
    }

    T* Nearest(const engine::Vector3& position, std::vector<T*>* visited, T* skip) {
        if (!_root) return nullptr;
        OpenQueue();
        KdNode* best = nullptr;
        float bestDistance = std::numeric_limits<float>::infinity();
        int read = 0;
        int write = 0;
        _open[static_cast<std::size_t>(write++)] = _root;
        while (read < write) {
            KdNode* node = _open[static_cast<std::size_t>(read++)];
            if (visited) visited->push_back(node->Component());
            const float distance = SqrDistance(node->_position, position);
            if (distance < bestDistance && (skip == nullptr || node->component.Unsafe() != skip)) {
                best = node;
                bestDistance = distance;
            }
            const float d = Split(node->_position, node->level) - Split(position, node->level);
            KdNode* nearSide = d > 0.0f ? node->left : node->right;
            KdNode* farSide = d > 0.0f ? node->right : node->left;
            if (nearSide) _open[static_cast<std::size_t>(write++)] = nearSide;
            if (farSide && d * d < bestDistance) _open[static_cast<std::size_t>(write++)] = farSide;
        }
        _averageSearchLength = (99.0f * _averageSearchLength + static_cast<float>(read)) / 100.0f;
        // No best node when the only candidate was skipped: the depth average stays as it was.
        if (best) _averageSearchDeep = (99.0f * _averageSearchDeep + static_cast<float>(best->level)) / 100.0f;
        return best ? best->Component() : nullptr;
    }

    KdNode* _root = nullptr;
    KdNode* _last = nullptr;
    int _count = 0;
    bool _just2D = false;
    float _LastUpdate = -1.0f;
    std::vector<KdNode*> _open;
    float _averageSearchLength = 0.0f;
    float _averageSearchDeep = 0.0f;
    std::vector<std::unique_ptr<KdNode>> _nodes;  // owns the nodes, in insertion order
};
