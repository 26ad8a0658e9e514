// ge::LoadBudget: one budget for everything a top-level load builds, whatever it names. A file's
// own ceilings bound each object it makes (a layer's tiles, an armature's bones); what one load
// composes (a table reached by many offsets, an armature shown inside each of its bones, one
// file named many times) is bounded here, counted as built: a thing reached twice counts twice.
// The first Scope a thread opens is the load; scopes opened inside it (the files it names) join
// it. Past either budget every further charge of the load fails, one log line names the load's
// file and the ceiling, and the loader that opened the load gives its failure result. Per thread.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>

namespace ge {

class LoadBudget {
public:
    // Objects: nodes, bones, tiles, quads, particles, property-list values and the like.
    static constexpr size_t kDefaultMaxObjects = 1000000;
    // Bytes: what the load allocates on its thread's heap while it is open (measured, see
    // ThreadHeap) and what it uploads to the device. The default leaves a 1 GB device room for
    // the client's own footprint (some 260 MB) beside the load.
    static constexpr size_t kDefaultMaxBytes = size_t(384) << 20;
    // Settings GE_MAX_LOAD_OBJECTS and GE_MAX_LOAD_BYTES; 0 restores the default.
    static size_t getMaxObjects();
    static void setMaxObjects(size_t objects);
    static size_t getMaxBytes();
    static void setMaxBytes(size_t bytes);

    class Scope {
    public:
        // Opens a load of `file` unless the thread has one open, which this scope then joins.
        explicit Scope(const std::string& file);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // The load went past a budget (so far).
        bool exceeded() const;
        // This scope opened the load.
        bool outermost() const { return outer; }
        // The most bytes the load has held at once so far (its heap's growth at its peak).
        size_t bytes() const;

    private:
        bool outer = false;
    };

    // Counts what the open load built; false once it is past a budget. True with no load open:
    // what is built outside a load is bounded by its own ceilings only.
    static bool chargeObjects(size_t objects);
    // Before a big allocation (a picture's upload, a layer's tiles): false, the load failing, when
    // `bytes` more would take it past its byte budget. The bytes are charged as they are really
    // allocated (as estimated where the heap is not counted).
    static bool admitBytes(size_t bytes);
    // The open load is past a budget (false with none open).
    static bool exhausted();
    // True the first time the open load asks for `key` (always with none open): a file named
    // again and again within one load is tried, and its fault said, once.
    static bool firstTry(const std::string& key);

    // Runs a load's entry: an allocation that fails inside it (a size its file gave that no
    // memory holds) ends the load with one line naming the `kind` of file and its `name`, and the
    // entry gives its failure result (null, false, nothing) instead of aborting the client. The
    // line is only made on a failure: entries such as a picture's are called for every cache hit.
    template <class Body>
    static auto guard(const char* kind, const std::string& name, Body&& body) -> decltype(body()) {
        try {
            return body();
        } catch (const std::bad_alloc&) {
            outOfMemory(kind, name);
            if constexpr (!std::is_void_v<decltype(body())>) return {};
        }
    }
    static void outOfMemory(const char* kind, const std::string& name);
};

} // namespace ge
