#pragma once
// A list with a fixed capacity: storage is allocated once and never grows, so a full list
// refuses an Add instead of reallocating. Searches, removal and sorting follow the usual
// growable-list rules, restricted to the elements in use (indices 0 to Count - 1).
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// An argument outside its allowed range; ParamName() names the argument and ActualValue()
// gives the value, when the thrower told it.
class ArgumentOutOfRangeException : public std::out_of_range {
public:
    explicit ArgumentOutOfRangeException(std::string paramName)
        : std::out_of_range("argument out of range: " + paramName), _paramName(std::move(paramName)) {}
    ArgumentOutOfRangeException(std::string paramName, long long actualValue)
        : std::out_of_range("argument out of range: " + paramName + " (actual value " + std::to_string(actualValue) +
                            ")"),
          _paramName(std::move(paramName)),
          _actualValue(actualValue) {}
    const std::string& ParamName() const { return _paramName; }
    std::optional<long long> ActualValue() const { return _actualValue; }

private:
    std::string _paramName;
    std::optional<long long> _actualValue;
};

// A required callback that was not given.
class ArgumentNullException : public std::invalid_argument {
public:
    explicit ArgumentNullException(std::string paramName)
        : std::invalid_argument("missing argument: " + paramName), _paramName(std::move(paramName)) {}
    const std::string& ParamName() const { return _paramName; }

private:
    std::string _paramName;
};

template <class T>
class CustomArray {
public:
    using Predicate = std::function<bool(const T&)>;
    // Negative when a sorts before b, 0 when equal, positive after.
    using Comparison = std::function<int(const T&, const T&)>;

    explicit CustomArray(int maxSize) : _array(static_cast<std::size_t>(std::max(maxSize, 0))) {
        if (maxSize < 0) throw ArgumentOutOfRangeException("maxSize");
    }
    CustomArray() : CustomArray(50) {}
    // Capacity equal to the source's count, holding its elements in order.
    CustomArray(const CustomArray& arrayToCopy)
        : _array(arrayToCopy._array.begin(), arrayToCopy._array.begin() + arrayToCopy._currSize),
          _currSize(arrayToCopy._currSize) {}
    CustomArray& operator=(const CustomArray& other) {
        if (this != &other) {
            _array.assign(other._array.begin(), other._array.begin() + other._currSize);
            _currSize = other._currSize;
        }
        return *this;
    }
    CustomArray(CustomArray&&) noexcept = default;
    CustomArray& operator=(CustomArray&&) noexcept = default;

    int Count() const { return _currSize; }
    int Capacity() const { return static_cast<int>(_array.size()); }
    const std::vector<T>& Array() const { return _array; }
    // New storage; the count is cut to its length so no slot past the end is ever in use.
    void SetArray(std::vector<T> storage) {
        _array = std::move(storage);
        _currSize = std::min(_currSize, Capacity());
    }

    // Any slot of the storage, used or not; past the storage is an error.
    T& operator[](int index) { return _array.at(CheckedSlot(index)); }
    const T& operator[](int index) const { return _array.at(CheckedSlot(index)); }

    void Add(T item) {
        if (_currSize >= Capacity()) throw ArgumentOutOfRangeException("item");
        _array[static_cast<std::size_t>(_currSize)] = std::move(item);
        ++_currSize;
    }

    void Clear() {
        std::fill(_array.begin(), _array.begin() + _currSize, T{});
        _currSize = 0;
    }

    // An empty (null-like) item matches a used slot holding the empty value.
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }

    bool Exists(const Predicate& match) const { return FindIndex(match) != -1; }

    T Find(const Predicate& match) const {
        Require(match, "match");
        for (int i = 0; i < _currSize; ++i)
            if (match(At(i))) return At(i);
        return T{};
    }

    std::vector<T> FindAll(const Predicate& match) const {
        Require(match, "match");
        std::vector<T> out;
        for (int i = 0; i < _currSize; ++i)
            if (match(At(i))) out.push_back(At(i));
        return out;
    }

    T FindLast(const Predicate& match) const {
        Require(match, "match");
        for (int i = _currSize - 1; i >= 0; --i)
            if (match(At(i))) return At(i);
        return T{};
    }

    int FindIndex(const Predicate& match) const { return FindIndex(0, _currSize, match); }
    int FindIndex(int startIndex, const Predicate& match) const {
        return FindIndex(startIndex, _currSize - startIndex, match);
    }
    int FindIndex(int startIndex, int count, const Predicate& match) const {
        if (startIndex < 0 || startIndex > _currSize) throw ArgumentOutOfRangeException("startIndex");
        if (count < 0 || startIndex > _currSize - count) throw ArgumentOutOfRangeException("count");
        Require(match, "match");
        for (int i = startIndex; i < startIndex + count; ++i)
            if (match(At(i))) return i;
        return -1;
    }

    int FindLastIndex(const Predicate& match) const { return FindLastIndex(_currSize - 1, _currSize, match); }
    int FindLastIndex(int startIndex, const Predicate& match) const {
        return FindLastIndex(startIndex, startIndex + 1, match);
    }
    // Backwards from startIndex over count elements.
    int FindLastIndex(int startIndex, int count, const Predicate& match) const {
        Require(match, "match");
        if (_currSize == 0) {
            if (startIndex != -1) throw ArgumentOutOfRangeException("startIndex");
        } else if (startIndex < 0 || startIndex >= _currSize) {
            throw ArgumentOutOfRangeException("startIndex");
        }
        if (count < 0 || startIndex - count + 1 < 0) throw ArgumentOutOfRangeException("count");
        for (int i = startIndex; i > startIndex - count; --i)
            if (match(At(i))) return i;
        return -1;
    }

    void ForEach(const std::function<void(const T&)>& action) const {
        Require(action, "action");
        for (int i = 0; i < _currSize; ++i) action(At(i));
    }

    int IndexOf(const T& item) const { return IndexOf(item, 0, _currSize); }
    int IndexOf(const T& item, int index) const {
        if (index < 0 || index > _currSize) throw ArgumentOutOfRangeException("index");
        return IndexOf(item, index, _currSize - index);
    }
    int IndexOf(const T& item, int index, int count) const {
        if (index < 0 || index > _currSize) throw ArgumentOutOfRangeException("index");
        if (count < 0 || index > _currSize - count) throw ArgumentOutOfRangeException("count");
        for (int i = index; i < index + count; ++i)
            if (At(i) == item) return i;
        return -1;
    }

    bool Remove(const T& item) {
        const int index = IndexOf(item);
        if (index < 0) return false;
        RemoveAt(index);
        return true;
    }

    // Shifts the following elements down by one and clears the freed slot.
    void RemoveAt(int index) {
        if (index < 0 || index >= _currSize) throw ArgumentOutOfRangeException("index");
        std::move(_array.begin() + index + 1, _array.begin() + _currSize, _array.begin() + index);
        --_currSize;
        _array[static_cast<std::size_t>(_currSize)] = T{};
    }

    // Stable sorts throughout: they stay within the range even when a comparer is inconsistent.
    void Sort() { std::stable_sort(_array.begin(), _array.begin() + _currSize); }
    void Sort(const Comparison& comparison) {
        Require(comparison, "comparison");
        SortRange(0, _currSize, comparison);
    }
    // Without a comparer, the type's own order.
    void Sort(int index, int count, const Comparison& comparer) {
        if (index < 0) throw ArgumentOutOfRangeException("index");
        if (count < 0 || _currSize - index < count) throw ArgumentOutOfRangeException("count");
        if (comparer)
            SortRange(index, count, comparer);
        else
            std::stable_sort(_array.begin() + index, _array.begin() + index + count);
    }

private:
    template <class F>
    static void Require(const F& f, const char* name) {
        if (!f) throw ArgumentNullException(name);
    }
    std::size_t CheckedSlot(int index) const {
        if (index < 0 || index >= Capacity()) throw ArgumentOutOfRangeException("index");
        return static_cast<std::size_t>(index);
    }
    const T& At(int i) const { return _array[static_cast<std::size_t>(i)]; }
    void SortRange(int index, int count, const Comparison& comparison) {
        std::stable_sort(_array.begin() + index, _array.begin() + index + count,
                         [&comparison](const T& a, const T& b) { return comparison(a, b) < 0; });
    }

    std::vector<T> _array;
    int _currSize = 0;
};
