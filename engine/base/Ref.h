// Ref: the intrusively counted base of every engine object.
// Retain, release and autorelease belong to the main thread; the count itself is atomic
// because worker threads hand over objects (HTTP requests), and a last release on a worker
// destroys the object on the main thread, through its queue.
#pragma once

#include <atomic>
#include <cstdint>

namespace ge {

template <class T>
class WeakRef;

namespace detail {
// Outlives its object while observers remain, so an observer can tell the object is gone.
struct RefLife {
    bool alive = true;
    uint32_t observers = 0;
};
} // namespace detail

class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    uint32_t getReferenceCount() const { return referenceCount.load(std::memory_order_relaxed); }

    virtual ~Ref();

    // Set by the script host when the object is first handed to a script; 0 means never.
    int32_t scriptId = 0;
    // How many holds of the calls under way keep this object (base/RefHold.h).
    uint32_t callHolds = 0;
    void* scriptObject = nullptr;
    uint32_t objectId;

protected:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    template <class T>
    friend class WeakRef;

    std::atomic<uint32_t> referenceCount{1};
    detail::RefLife* life_ = nullptr; // made when the first observer watches this object
};

// Releases p if it is not null and sets it to null.
template <class T>
inline void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

// Retains v, releases the old value of p, stores v (safe when v == p).
template <class T>
inline void safeAssign(T*& p, T* v) {
    if (v) v->retain();
    if (p) p->release();
    p = v;
}

} // namespace ge
