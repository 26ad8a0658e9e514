// The game-list items. Main thread only.
#include "client/data/CGameListItem.h"

#include <cstring>

namespace {

// A text field that may lack its terminator: read at most to the field's end.
template <size_t N>
std::string gameListFieldText(const char (&field)[N]) {
    // A 32-byte name with no zero gives all 32 bytes, and a leading zero gives an empty string.
    // The bytes keep the record's encoding.
    return std::string(field, strnlen(field, N));
}

} // namespace

std::string CGameTypeItem::GetTypeName() const { return gameListFieldText(record.typeName); }
std::string CGameKindItem::GetKindName() const { return gameListFieldText(record.kindName); }
std::string CGameKindItem::GetSecondName() const { return gameListFieldText(record.secondName); }
std::string CGameNodeItem::GetNodeName() const { return gameListFieldText(record.nodeName); }
std::string CGameServerItem::GetServerName() const { return gameListFieldText(record.serverName); }

std::string CGameKindItem::GetScriptDir() const {
    std::string dir = gameListFieldText(record.scriptDir);
    // The name arrives from the lobby, so it is checked before anyone can build a path from it.
    return IsSafeScriptDir(dir) ? dir : std::string();
}

bool IsSafeScriptDir(const std::string& name) {
    if (name.empty()) {
        // Without this test an empty name would skip the loop and pass.
        return false;
    }
    for (unsigned char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        // One bad byte refuses the whole name: "game_1" passes, "a/b" fails at the slash.
        if (!ok) {
            return false;
        }
    }
    return true;
}
