// CScriptMemory: the map of blocks a game script may touch. Main thread only.
#include "client/game/CScriptMemory.h"

#include <map>

namespace {
// Keyed by base address, so each base has at most one entry and the order lets Find search by
// address.
std::map<uintptr_t, tagScriptBlock>& scriptMemoryBlocks() {
    static std::map<uintptr_t, tagScriptBlock> blocks;
    return blocks;
}
} // namespace

bool CScriptMemory::Find(const void* cursor, tagScriptBlock& block, size_t& offset) {
    if (!cursor) return false;
    auto& blocks = scriptMemoryBlocks();
    const uintptr_t address = reinterpret_cast<uintptr_t>(cursor);
    // upper_bound gives the first block starting above the address, so only the one before it can
    // hold the cursor.
    auto it = blocks.upper_bound(address);
    if (it == blocks.begin()) return false;
    --it;
    const uintptr_t base = it->first;
    // The end address still matches: with base 1000 and size 16, 1016 gives offset 16 and 1017 is
    // refused. If another block starts at 1016, that one is found, at offset 0.
    if (address - base > it->second.size) return false;
    block = it->second;
    offset = static_cast<size_t>(address - base);
    return true;
}

void CScriptMemory::Add(void* base, size_t size, bool writable) {
    if (!base) return;
    // Adding a known base again replaces its size and writable flag.
    scriptMemoryBlocks()[reinterpret_cast<uintptr_t>(base)] = {static_cast<uint8_t*>(base), size, writable};
}

void CScriptMemory::Remove(const void* base) { scriptMemoryBlocks().erase(reinterpret_cast<uintptr_t>(base)); }

size_t CScriptMemory::Count() { return scriptMemoryBlocks().size(); }

CScopedScriptMemory::CScopedScriptMemory(const void* base, size_t size) : m_base(base) {
    if (!base) return;
    auto& blocks = scriptMemoryBlocks();
    // Saves the entry with exactly this base, which Add would overwrite.
    auto it = blocks.find(reinterpret_cast<uintptr_t>(base));
    if (it != blocks.end()) {
        m_previous = it->second;
        m_hadPrevious = true;
    }
    // Payloads and user records are read-only to scripts.
    CScriptMemory::Add(const_cast<void*>(base), size, false);
}

CScopedScriptMemory::~CScopedScriptMemory() {
    if (!m_base) return;
    // Nested scopes on one base must end in reverse order for the outer entry to return.
    if (m_hadPrevious) {
        scriptMemoryBlocks()[reinterpret_cast<uintptr_t>(m_base)] = m_previous;
    } else {
        CScriptMemory::Remove(m_base);
    }
}
