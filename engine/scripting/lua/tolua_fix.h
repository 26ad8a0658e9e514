// Native objects and Lua functions kept across the script boundary: the registry tables that
// record every pushed object and every stored function, and the native-to-script type maps.
// Main thread only (the one Lua state).
#pragma once

#include <string>
#include <unordered_map>

struct lua_State;
struct tolua_Error;

// Registry tables; scripts and tools rely on these names.
#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"
// Native address -> user object: keeps a user object alive while its native object lives.
#define TOLUA_VALUE_ROOT "tolua_value_root"
// Native address of a counted object -> the references scripts hold on it by their own retain.
#define TOLUA_SCRIPT_RETAINS "ge_script_retains"

// Creates the registry tables above.
void toluafix_open(lua_State* L);

// Pushes the native object under its script type, giving it its Lua id on the first push.
// 0 on success; -1 with nil pushed when the id slot or the object is null, or the type is
// not registered.
int toluafix_push_object(lua_State* L, unsigned int objectId, int* luaId, void* ptr, const char* type);

// Cuts a dead native object loose from its user object: 0 on success, negative when there
// was nothing (or nothing whole) to cut.
int toluafix_remove_object_by_refid(lua_State* L, int refid);
// The same for an object pushed as a plain user object of the script type (or of a class in
// its family, which shares the box): nothing when the script holds none.
void toluafix_forget_native_object(lua_State* L, void* ptr, const char* type);

// Stores the function at index lo under a new handler id; 0 when the value is not a function.
int toluafix_ref_function(lua_State* L, int lo, int def);
// Pushes the function stored under the id, nil when there is none.
void toluafix_push_function(lua_State* L, int refid);
void toluafix_remove_function(lua_State* L, int refid);
// Stores the function kept under refid under a new id as well, leaving the stack as it was;
// 0 when refid names no function.
int toluafix_duplicate_function(lua_State* L, int refid);
// Argument check for bindings taking a Lua function ("LUA_FUNCTION").
int toluafix_is_function(lua_State* L, int lo, const char* type, int def, tolua_Error* err);

namespace ge {

class Ref;

// Native type name (typeid(T).name()) -> script type ("ge.Sprite"); filled by class registration.
std::unordered_map<std::string, std::string>& luaTypeMap();
// Short class name -> script type ("Speed" -> "ge.Speed"); read by tolua.cast.
std::unordered_map<std::string, std::string>& luaShortTypeMap();

// Records both map entries for a bound class.
void registerLuaType(const char* nativeTypeName, const char* shortName, const char* scriptType);

// The script type of the object's dynamic class, or defaultType when the class is not mapped;
// null for a null object.
const char* getLuaTypeName(Ref* object, const char* defaultType);

// The script type the native type name (typeid(T).name()) is mapped to, fallback when none.
const char* lookupScriptClassName(const char* nativeTypeName, const char* fallback);

} // namespace ge
