// CScriptMemory: the blocks of memory a game script may read or write through cxx_ cursors.
// Buffers the script made, and the payloads and user records handed to a callback while that
// callback runs; any other address is refused. Main thread only (the Lua state's thread).
#pragma once

#include <cstddef>
#include <cstdint>

struct tagScriptBlock {
    uint8_t* base = nullptr;
    size_t size = 0;
    bool writable = false;
};

class CScriptMemory {
public:
    // The block holding cursor (its end counts, so a cursor past the last byte still chains);
    // false when no known block holds it.
    static bool Find(const void* cursor, tagScriptBlock& block, size_t& offset);
    static void Add(void* base, size_t size, bool writable);
    static void Remove(const void* base);
    static size_t Count();
};

// Makes a block known for the life of the object: a payload or record handed to a script
// callback. The entry it covers (if any) comes back when it ends.
class CScopedScriptMemory {
public:
    CScopedScriptMemory(const void* base, size_t size);
    ~CScopedScriptMemory();
    CScopedScriptMemory(const CScopedScriptMemory&) = delete;
    CScopedScriptMemory& operator=(const CScopedScriptMemory&) = delete;

private:
    const void* m_base;
    tagScriptBlock m_previous;
    bool m_hadPrevious = false;
};
