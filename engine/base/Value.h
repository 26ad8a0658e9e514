// ge::Value: the engine's tagged variant (none, byte, int, float, double, bool, string, list,
// string-keyed map, int-keyed map) and its three container types. Plain data, no locks:
// one thread at a time per value tree.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace ge {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// Shared empty containers; never modified.
extern const ValueVector ValueVectorEmpty;
extern const ValueMap ValueMapEmpty;
extern const ValueMapIntKey ValueMapIntKeyEmpty;

class Value {
public:
    enum class Type : int {
        NONE = 0,
        BYTE = 1,
        INT = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOL = 5,
        STRING = 6,
        VECTOR = 7,
        MAP = 8,
        INT_KEY_MAP = 9,
    };

    static const Value Empty;

    constexpr Value() : field_{0}, type_(Type::NONE) {}
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(std::string&& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);
    explicit Value(const ValueMapIntKey& v);
    explicit Value(ValueMapIntKey&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    Value& operator=(unsigned char v);
    Value& operator=(int v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);
    Value& operator=(std::string&& v);
    Value& operator=(const ValueVector& v);
    Value& operator=(ValueVector&& v);
    Value& operator=(const ValueMap& v);
    Value& operator=(ValueMap&& v);
    Value& operator=(const ValueMapIntKey& v);
    Value& operator=(ValueMapIntKey&& v);

    // Conversions never change the value; numbers out of the target's range saturate.
    unsigned char asByte() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Container accessors. On another tag the read-only forms log and answer the shared empty
    // container; the mutable forms log and answer a scratch container that the value does not
    // own (writes to it are lost, and the next wrong-tag call on this thread empties it).
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    bool isNull() const { return type_ == Type::NONE; }
    Type getType() const { return type_; }

    // "\n" followed by the recursive dump of the value.
    std::string getDescription() const;

    // Frees the heap payload and makes the value NONE.
    void clear();
    // Switches to the tag (a fresh empty container or string for 6-9); same tag: nothing.
    void reset(Type type);

private:
    static std::string getTabs(int depth);
    static std::string visit(const Value& v, int depth);
    void copyFrom(const Value& other);

    union {
        unsigned long long bits;  // first, so that the constant initialiser zeroes all 8 bytes
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    } field_;
    Type type_;
};

} // namespace ge
