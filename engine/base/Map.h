// ge::Map: a hash map from a key to counted objects; every stored value holds one reference.
// Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace ge {

// Keeps reference counts in step with a hash map of pointers. An entry's reference is taken by
// insert or by copying the map, and given back by erase, clear or the destructor; moving a map
// hands the references over without touching the counts. Removal takes the entry out of data_
// before calling release, since that may destroy the object and run code that uses this map again.
// Lookups and iteration retain nothing, so a caller that keeps a pointer beyond the entry's life
// must retain it.
template <class K, class V>
class Map {
public:
    using iterator = typename std::unordered_map<K, V>::iterator;
    using const_iterator = typename std::unordered_map<K, V>::const_iterator;

    Map() = default;
    explicit Map(size_t capacity) { data_.reserve(capacity); }
    Map(const Map& other) : data_(other.data_) { retainAll(); }
    Map(Map&& other) noexcept : data_(std::move(other.data_)) {}
    ~Map() { clear(); }
    Map& operator=(const Map& other) {
        if (this != &other) {
            // The copy retains the new values before clear releases the old ones, so an object in
            // both maps never drops to zero. After the swap the copy is empty and releases
            // nothing.
            Map copy(other);
            clear();
            data_.swap(copy.data_);
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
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

    size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    void reserve(size_t n) { data_.reserve(n); }

    std::vector<K> keys() const {
        std::vector<K> out;
        out.reserve(data_.size());
        for (const auto& kv : data_) out.push_back(kv.first);
        return out;
    }

    // The value under key, or null.
    V at(const K& key) const {
        auto it = data_.find(key);
        return it == data_.end() ? nullptr : it->second;
    }
    const_iterator find(const K& key) const { return data_.find(key); }
    iterator find(const K& key) { return data_.find(key); }

    // Erases (and releases) what the key held, then retains and stores the new value.
    void insert(const K& key, V object) {
        // A null object is ignored, and what the key already holds stays.
        if (!object) return;
        // Must come before erase: storing the same object again under its key takes its count from
        // 1 to 2 and back to 1, where the other order would destroy it.
        object->retain();
        erase(key);
        data_.emplace(key, object);
    }
    iterator erase(const_iterator position) {
        V object = position->second;
        auto next = data_.erase(position);
        object->release();
        return next;
    }
    size_t erase(const K& key) {
        auto it = data_.find(key);
        if (it == data_.end()) return 0;
        V object = it->second;
        data_.erase(it);
        object->release();
        return 1;
    }
    void clear() {
        std::unordered_map<K, V> old;
        old.swap(data_);
        for (auto& kv : old) kv.second->release();
    }

private:
    void retainAll() {
        for (auto& kv : data_) kv.second->retain();
    }
    std::unordered_map<K, V> data_;
};

} // namespace ge
