// RefPtr and WeakRef: how a member holds a counted object it does not keep as a child.
// RefPtr<T> owns one count: it retains what it is given and releases it on reset and when it
// dies. WeakRef<T> observes without owning: it reads as null once the object is freed.
// Main thread only, as retain and release are.
#pragma once

#include <cstddef>
#include <utility>

#include "base/Ref.h"

namespace ge {

// The count calls RefPtr makes, found by argument-dependent lookup. A class that is only declared
// where its holder dies (it is defined in a layer above) declares a plain overload of both for
// itself, defined where the class is complete.
template <class T>
void refRetain(T* p) {
    p->retain();
}
template <class T>
void refRelease(T* p) {
    p->release();
}

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : ptr_(p) {
        if (ptr_) refRetain(ptr_);
    }
    RefPtr(const RefPtr& other) : RefPtr(other.ptr_) {}
    RefPtr(RefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() {
        if (ptr_) refRelease(ptr_);
    }

    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) {
        reset(other.ptr_);
        return *this;
    }
    template <class U>
    RefPtr& operator=(const RefPtr<U>& other) {
        reset(other.get());
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(ptr_, std::exchange(other.ptr_, nullptr));
            if (old) refRelease(old);
        }
        return *this;
    }

    // Holds p instead (retained first, so resetting to the object already held is safe). The old
    // object is released after the handle changed: its destructor may read this handle.
    void reset(T* p = nullptr) {
        if (p) refRetain(p);
        T* old = std::exchange(ptr_, p);
        if (old) refRelease(old);
    }

    // Takes over a count the caller already holds (an object fresh from new), without retaining.
    static RefPtr adopt(T* p) {
        RefPtr handle;
        handle.ptr_ = p;
        return handle;
    }

    // Gives the count it holds to the caller, who releases it (or hands it on), and holds nothing.
    T* detach() { return std::exchange(ptr_, nullptr); }

    T* get() const { return ptr_; }
    operator T*() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }

private:
    T* ptr_ = nullptr;
};

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) { watch(p); }
    WeakRef(const WeakRef& other) { watch(other.get()); }
    WeakRef(WeakRef&& other) noexcept
        : ptr_(std::exchange(other.ptr_, nullptr)), life_(std::exchange(other.life_, nullptr)) {}
    ~WeakRef() { unwatch(); }

    WeakRef& operator=(T* p) {
        reset(p);
        return *this;
    }
    WeakRef& operator=(const WeakRef& other) {
        if (this != &other) reset(other.get());
        return *this;
    }
    WeakRef& operator=(WeakRef&& other) noexcept {
        if (this != &other) {
            unwatch();
            ptr_ = std::exchange(other.ptr_, nullptr);
            life_ = std::exchange(other.life_, nullptr);
        }
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p == get() && p) return;
        unwatch();
        watch(p);
    }

    // Null once the object is freed, whoever freed it.
    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

private:
    void watch(T* p) {
        if (!p) return;
        Ref* object = p;
        if (!object->life_) object->life_ = new detail::RefLife;
        life_ = object->life_;
        ++life_->observers;
        ptr_ = p;
    }
    void unwatch() {
        if (!life_) return;
        if (--life_->observers == 0 && !life_->alive) delete life_;
        life_ = nullptr;
        ptr_ = nullptr;
    }

    T* ptr_ = nullptr;
    detail::RefLife* life_ = nullptr;
};

} // namespace ge
