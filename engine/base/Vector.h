// ge::Vector: an ordered list of counted objects; every stored pointer holds one reference.
// Main thread only, like the objects it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

#include "base/Ref.h"

namespace ge {

// Wraps a std::vector of pointers and pairs each stored slot with one retain, so an object listed
// twice holds two references. Adding retains and removing releases, while swapping and reversing
// only shift pointers. Copying the list shares the objects and retains them again. Elements must
// not be null, since retain and release are called through them, and indexes are not checked.
template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    explicit Vector(size_t capacity) { data_.reserve(capacity); }
    Vector(std::initializer_list<T> list) {
        for (T v : list) pushBack(v);
    }
    Vector(const Vector& other) : data_(other.data_) { retainAll(); }
    // The references travel with the storage; other is left empty, so its destructor releases
    // nothing.
    Vector(Vector&& other) noexcept : data_(std::move(other.data_)) {}
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            // The copy retains the new elements before the old ones, swapped into it, are released
            // at the end of the block, so an object in both lists does not lose its last reference
            // in between.
            Vector copy(other);
            swapData(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            data_ = std::move(other.data_);
        }
        return *this;
    }

    iterator begin() { return data_.begin(); }
    iterator end() { return data_.end(); }
    const_iterator begin() const { return data_.begin(); }
    const_iterator end() const { return data_.end(); }
    auto rbegin() { return data_.rbegin(); }
    auto rend() { return data_.rend(); }
    auto rbegin() const { return data_.rbegin(); }
    auto rend() const { return data_.rend(); }

    void reserve(size_t n) { data_.reserve(n); }
    size_t capacity() const { return data_.capacity(); }
    size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    size_t max_size() const { return data_.max_size(); }

    // Index of the first occurrence, or -1.
    ssize_t getIndex(T object) const {
        auto it = std::find(data_.begin(), data_.end(), object);
        return it == data_.end() ? -1 : static_cast<ssize_t>(it - data_.begin());
    }
    const_iterator find(T object) const { return std::find(data_.begin(), data_.end(), object); }
    iterator find(T object) { return std::find(data_.begin(), data_.end(), object); }
    bool contains(T object) const { return find(object) != data_.end(); }

    T at(size_t index) const { return data_[index]; }
    T front() const { return data_.front(); }
    T back() const { return data_.back(); }
    // Null for an empty list, which also keeps the remainder from dividing by zero.
    T getRandomObject() const { return data_.empty() ? nullptr : data_[static_cast<size_t>(rand()) % data_.size()]; }

    // Same pointers in the same order; the objects themselves are not compared.
    bool equals(const Vector& other) const { return data_ == other.data_; }

    void pushBack(T object) {
        // Stored before it is retained, so a failed allocation leaves no stray reference.
        data_.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other) {
        for (T v : other.data_) pushBack(v);
    }
    // index may equal size(), which appends.
    void insert(size_t index, T object) {
        data_.insert(data_.begin() + static_cast<ptrdiff_t>(index), object);
        object->retain();
    }
    void popBack() {
        // Taken out of the list before the release, which may destroy the object. The list must
        // not be empty.
        T last = data_.back();
        data_.pop_back();
        last->release();
    }
    // Removes the first occurrence (or every occurrence when removeAll); releases each removed.
    void eraseObject(T object, bool removeAll = false) {
        if (removeAll) {
            for (auto it = data_.begin(); it != data_.end();) {
                if (*it == object) {
                    it = data_.erase(it);
                    object->release();
                } else {
                    ++it;
                }
            }
        } else {
            auto it = std::find(data_.begin(), data_.end(), object);
            if (it != data_.end()) {
                data_.erase(it);
                object->release();
            }
        }
    }
    // position must refer to an element, not end(). The pointer is saved first because erase
    // overwrites the slot, and it is released once the list is consistent again.
    iterator erase(iterator position) {
        T object = *position;
        auto next = data_.erase(position);
        object->release();
        return next;
    }
    iterator erase(iterator first, iterator last) {
        for (auto it = first; it != last; ++it) (*it)->release();
        return data_.erase(first, last);
    }
    iterator erase(size_t index) { return erase(data_.begin() + static_cast<ptrdiff_t>(index)); }

    // Releases every element in list order.
    void clear() {
        // The list is emptied before the first release, so code run by a destructor sees an empty
        // list, not pointers already released.
        std::vector<T> old;
        old.swap(data_);
        for (T v : old) v->release();
    }

    // Exchanges the first occurrences; nothing happens when either object is absent.
    void swap(T a, T b) {
        ssize_t ia = getIndex(a), ib = getIndex(b);
        if (ia >= 0 && ib >= 0) std::swap(data_[static_cast<size_t>(ia)], data_[static_cast<size_t>(ib)]);
    }
    void swap(size_t a, size_t b) { std::swap(data_[a], data_[b]); }
    void replace(size_t index, T object) {
        // Retained first, so that replacing an object with itself cannot destroy it when this list
        // holds the last reference.
        object->retain();
        data_[index]->release();
        data_[index] = object;
    }
    void reverse() { std::reverse(data_.begin(), data_.end()); }
    void shrinkToFit() { data_.shrink_to_fit(); }

private:
    // Only for pointers just copied from another list, which do not carry this list's references
    // yet.
    void retainAll() {
        for (T v : data_) v->retain();
    }
    void swapData(Vector& other) { data_.swap(other.data_); }

    std::vector<T> data_;
};

} // namespace ge
