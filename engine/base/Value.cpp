// ge::Value: construction, assignment, conversions and the description dump.
#include "base/Value.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "base/Log.h"
#include "base/NumberUtils.h"

namespace ge {

// Made before any ordinary static initialiser so that other units may use them at start-up.
const ValueVector ValueVectorEmpty __attribute__((init_priority(101)));
const ValueMap ValueMapEmpty __attribute__((init_priority(101)));
const ValueMapIntKey ValueMapIntKeyEmpty __attribute__((init_priority(101)));
// The constexpr default constructor makes this constant-initialised, so it is ready before dynamic
// initialisers run and needs no priority.
const Value Value::Empty;

namespace {

// Truncates toward zero and clamps at the int limits: -2.7 gives -2 and 1e12 gives INT_MAX. NaN is
// caught first because it fails both comparisons and would reach the cast, which is undefined for
// it.
int valueSaturateToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

// The C library's atoi syntax, saturating instead of overflowing.
int valueAtoi(const std::string& s) {
    // strtol clamps at the limits of long itself; the two tests below matter where long is wider
    // than int. Text after the leading number is ignored, so "12px" gives 12, and text without one
    // gives 0.
    long n = strtol(s.c_str(), nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

std::string valueFixed(double d, int precision) {
    std::ostringstream out;
    // The classic locale keeps the decimal point a '.' and adds no digit grouping, whatever the
    // global locale is. 1.5 at precision 7 gives "1.5000000".
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(precision);
    out << d;
    return out.str();
}

const char* valueTypeName(Value::Type t) {
    // Indexed by the numeric tag, so the order must follow Value::Type; a new tag needs a name
    // here and a higher bound below.
    static const char* const names[] = {"NONE",   "BYTE",   "INT", "FLOAT", "DOUBLE",
                                        "BOOL",   "STRING", "VECTOR", "MAP", "INT_KEY_MAP"};
    int i = static_cast<int>(t);
    return i >= 0 && i <= 9 ? names[i] : "?";
}

} // namespace

// Each converting constructor first delegates to the default one, which zeroes the whole union and
// sets NONE. The tag is written last, so when an allocation throws, the destructor that then runs
// sees NONE and frees nothing.
Value::Value(unsigned char v) : Value() { field_.byteVal = v; type_ = Type::BYTE; }
Value::Value(int v) : Value() { field_.intVal = v; type_ = Type::INT; }
Value::Value(float v) : Value() { field_.floatVal = v; type_ = Type::FLOAT; }
Value::Value(double v) : Value() { field_.doubleVal = v; type_ = Type::DOUBLE; }
Value::Value(bool v) : Value() { field_.boolVal = v; type_ = Type::BOOL; }
Value::Value(const char* v) : Value() {
    // Null becomes an empty string, so a STRING value always owns a string object.
    field_.strVal = new std::string(v ? v : "");
    type_ = Type::STRING;
}
Value::Value(const std::string& v) : Value() { field_.strVal = new std::string(v); type_ = Type::STRING; }
Value::Value(std::string&& v) : Value() { field_.strVal = new std::string(std::move(v)); type_ = Type::STRING; }
Value::Value(const ValueVector& v) : Value() { field_.vectorVal = new ValueVector(v); type_ = Type::VECTOR; }
Value::Value(ValueVector&& v) : Value() { field_.vectorVal = new ValueVector(std::move(v)); type_ = Type::VECTOR; }
Value::Value(const ValueMap& v) : Value() { field_.mapVal = new ValueMap(v); type_ = Type::MAP; }
Value::Value(ValueMap&& v) : Value() {
    field_.mapVal = new ValueMap(std::move(v));
    // The standard leaves a moved-from map valid but with unspecified contents; clearing makes it
    // reliably empty for the caller.
    v.clear();
    type_ = Type::MAP;
}
Value::Value(const ValueMapIntKey& v) : Value() {
    field_.intKeyMapVal = new ValueMapIntKey(v);
    type_ = Type::INT_KEY_MAP;
}
Value::Value(ValueMapIntKey&& v) : Value() {
    field_.intKeyMapVal = new ValueMapIntKey(std::move(v));
    v.clear();
    type_ = Type::INT_KEY_MAP;
}

Value::Value(const Value& other) : Value() { copyFrom(other); }

// Takes over the payload pointer without allocating. The source must become NONE, or both
// destructors would delete the same object.
Value::Value(Value&& other) noexcept : field_(other.field_), type_(other.type_) {
    other.field_.bits = 0;
    other.type_ = Type::NONE;
}

Value::~Value() { clear(); }

// Deep copy: a container copies its elements, which come back here for their own payloads, while
// scalars copy the union as it is. The tag follows the allocation, so a throw leaves the value
// NONE.
void Value::copyFrom(const Value& other) {
    // Only called on a NONE value.
    switch (other.type_) {
    case Type::STRING: field_.strVal = new std::string(*other.field_.strVal); break;
    case Type::VECTOR: field_.vectorVal = new ValueVector(*other.field_.vectorVal); break;
    case Type::MAP: field_.mapVal = new ValueMap(*other.field_.mapVal); break;
    case Type::INT_KEY_MAP: field_.intKeyMapVal = new ValueMapIntKey(*other.field_.intKeyMapVal); break;
    default: field_ = other.field_; break;
    }
    type_ = other.type_;
}

// Assignments build the new payload before the old one is freed, so that assigning a value
// from inside its own tree (v = v.asValueMap()["child"]) never reads freed memory.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // other may sit inside this value's own tree, which clear() destroys. Its payload is
        // therefore held in locals and its tag set to NONE first, so that clear() does not delete
        // the payload being taken.
        auto field = other.field_;
        Type type = other.type_;
        other.field_.bits = 0;
        other.type_ = Type::NONE;
        clear();
        field_ = field;
        type_ = type;
    }
    return *this;
}

// The scalar assignments clear the value only when the tag changes; with the same tag the union
// member is simply overwritten. Since clear() zeroes the union, no bytes of a former pointer
// remain beside the new scalar.
Value& Value::operator=(unsigned char v) {
    if (type_ != Type::BYTE) clear();
    field_.byteVal = v;
    type_ = Type::BYTE;
    return *this;
}

Value& Value::operator=(int v) {
    if (type_ != Type::INT) clear();
    field_.intVal = v;
    type_ = Type::INT;
    return *this;
}

Value& Value::operator=(float v) {
    if (type_ != Type::FLOAT) clear();
    field_.floatVal = v;
    type_ = Type::FLOAT;
    return *this;
}

Value& Value::operator=(double v) {
    if (type_ != Type::DOUBLE) clear();
    field_.doubleVal = v;
    type_ = Type::DOUBLE;
    return *this;
}

Value& Value::operator=(bool v) {
    if (type_ != Type::BOOL) clear();
    field_.boolVal = v;
    type_ = Type::BOOL;
    return *this;
}

// The text is copied into a temporary first, so v may point into the string this value holds. Null
// assigns an empty string.
Value& Value::operator=(const char* v) { return *this = std::string(v ? v : ""); }

Value& Value::operator=(const std::string& v) { return *this = std::string(v); }

Value& Value::operator=(std::string&& v) {
    if (type_ == Type::STRING && field_.strVal == &v) return *this;
    // v may belong to a child of this value, which reset() frees on a tag change, so its text is
    // moved out beforehand. With the STRING tag already set, reset() does nothing and the existing
    // string object is reused.
    std::string text(std::move(v));
    reset(Type::STRING);
    *field_.strVal = std::move(text);
    return *this;
}

// The copy is complete before the move overload touches the old payload, so v may be a list nested
// in this value.
Value& Value::operator=(const ValueVector& v) {
    if (type_ == Type::VECTOR && field_.vectorVal == &v) return *this;
    return *this = ValueVector(v);
}

Value& Value::operator=(ValueVector&& v) {
    if (type_ == Type::VECTOR && field_.vectorVal == &v) return *this;
    ValueVector taken(std::move(v));
    reset(Type::VECTOR);
    *field_.vectorVal = std::move(taken);
    return *this;
}

Value& Value::operator=(const ValueMap& v) {
    if (type_ == Type::MAP && field_.mapVal == &v) return *this;
    return *this = ValueMap(v);
}

Value& Value::operator=(ValueMap&& v) {
    if (type_ == Type::MAP && field_.mapVal == &v) return *this;
    ValueMap taken(std::move(v));
    v.clear();
    reset(Type::MAP);
    *field_.mapVal = std::move(taken);
    return *this;
}

Value& Value::operator=(const ValueMapIntKey& v) {
    if (type_ == Type::INT_KEY_MAP && field_.intKeyMapVal == &v) return *this;
    return *this = ValueMapIntKey(v);
}

Value& Value::operator=(ValueMapIntKey&& v) {
    if (type_ == Type::INT_KEY_MAP && field_.intKeyMapVal == &v) return *this;
    ValueMapIntKey taken(std::move(v));
    v.clear();
    reset(Type::INT_KEY_MAP);
    *field_.intKeyMapVal = std::move(taken);
    return *this;
}

unsigned char Value::asByte() const {
    switch (type_) {
    case Type::BYTE: return field_.byteVal;
    case Type::BOOL: return field_.boolVal ? 1 : 0;
    // Keeps the low eight bits: 300 gives 44 and -1 gives 255.
    case Type::INT: return static_cast<unsigned char>(field_.intVal);
    case Type::FLOAT: return static_cast<unsigned char>(valueSaturateToInt(field_.floatVal));
    case Type::DOUBLE: return static_cast<unsigned char>(valueSaturateToInt(field_.doubleVal));
    case Type::STRING: return static_cast<unsigned char>(valueAtoi(*field_.strVal));
    default: return 0;
    }
}

// NONE and the container tags fall to the default and give 0, so a caller can tell them from a
// stored 0 only by getType().
int Value::asInt() const {
    switch (type_) {
    case Type::BYTE: return field_.byteVal;
    case Type::BOOL: return field_.boolVal ? 1 : 0;
    case Type::INT: return field_.intVal;
    case Type::FLOAT: return valueSaturateToInt(field_.floatVal);
    case Type::DOUBLE: return valueSaturateToInt(field_.doubleVal);
    case Type::STRING: return valueAtoi(*field_.strVal);
    default: return 0;
    }
}

float Value::asFloat() const {
    switch (type_) {
    case Type::BYTE: return static_cast<float>(field_.byteVal);
    case Type::BOOL: return field_.boolVal ? 1.0f : 0.0f;
    case Type::INT: return static_cast<float>(field_.intVal);
    case Type::FLOAT: return field_.floatVal;
    case Type::DOUBLE: return static_cast<float>(field_.doubleVal);
    case Type::STRING: return static_cast<float>(utils::atof(field_.strVal->c_str()));
    default: return 0.0f;
    }
}

double Value::asDouble() const {
    switch (type_) {
    case Type::BYTE: return static_cast<double>(field_.byteVal);
    case Type::BOOL: return field_.boolVal ? 1.0 : 0.0;
    case Type::INT: return static_cast<double>(field_.intVal);
    case Type::FLOAT: return static_cast<double>(field_.floatVal);
    case Type::DOUBLE: return field_.doubleVal;
    case Type::STRING: return utils::atof(field_.strVal->c_str());
    default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (type_) {
    case Type::BYTE: return field_.byteVal != 0;
    case Type::BOOL: return field_.boolVal;
    case Type::INT: return field_.intVal != 0;
    case Type::FLOAT: return field_.floatVal != 0.0f;
    case Type::DOUBLE: return field_.doubleVal != 0.0;
    // Only the exact texts "0" and "false" are false; "False", "0.0" and an empty string are true.
    case Type::STRING: return !(*field_.strVal == "0" || *field_.strVal == "false");
    default: return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
    // The byte becomes one character, not its decimal digits: 65 gives "A".
    case Type::BYTE: return std::string(1, static_cast<char>(field_.byteVal));
    case Type::BOOL: return field_.boolVal ? "true" : "false";
    case Type::INT: return std::to_string(field_.intVal);
    // Fixed notation with seven decimals here and sixteen for double, so trailing zeros stay: 0.5f
    // gives "0.5000000".
    case Type::FLOAT: return valueFixed(field_.floatVal, 7);
    case Type::DOUBLE: return valueFixed(field_.doubleVal, 16);
    case Type::STRING: return *field_.strVal;
    default: return std::string();
    }
}

ValueVector& Value::asValueVector() {
    if (type_ == Type::VECTOR) return *field_.vectorVal;
    logWarning("Value::asValueVector: the value is %s, not VECTOR", valueTypeName(type_));
    // A mutable reference needs an object that outlives the call, and the shared empty list cannot
    // serve because callers may write to what they get.
    thread_local ValueVector scratch;
    scratch.clear();
    return scratch;
}

const ValueVector& Value::asValueVector() const {
    if (type_ == Type::VECTOR) return *field_.vectorVal;
    logWarning("Value::asValueVector: the value is %s, not VECTOR", valueTypeName(type_));
    return ValueVectorEmpty;
}

ValueMap& Value::asValueMap() {
    if (type_ == Type::MAP) return *field_.mapVal;
    logWarning("Value::asValueMap: the value is %s, not MAP", valueTypeName(type_));
    thread_local ValueMap scratch;
    scratch.clear();
    return scratch;
}

const ValueMap& Value::asValueMap() const {
    if (type_ == Type::MAP) return *field_.mapVal;
    logWarning("Value::asValueMap: the value is %s, not MAP", valueTypeName(type_));
    return ValueMapEmpty;
}

ValueMapIntKey& Value::asIntKeyMap() {
    if (type_ == Type::INT_KEY_MAP) return *field_.intKeyMapVal;
    logWarning("Value::asIntKeyMap: the value is %s, not INT_KEY_MAP", valueTypeName(type_));
    thread_local ValueMapIntKey scratch;
    scratch.clear();
    return scratch;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    if (type_ == Type::INT_KEY_MAP) return *field_.intKeyMapVal;
    logWarning("Value::asIntKeyMap: the value is %s, not INT_KEY_MAP", valueTypeName(type_));
    return ValueMapIntKeyEmpty;
}

// Deleting a container runs the destructor of each element, which comes back here, so a whole tree
// is freed recursively. With the tag set to NONE, a second call frees nothing.
void Value::clear() {
    switch (type_) {
    case Type::STRING: delete field_.strVal; break;
    case Type::VECTOR: delete field_.vectorVal; break;
    case Type::MAP: delete field_.mapVal; break;
    case Type::INT_KEY_MAP: delete field_.intKeyMapVal; break;
    default: break;
    }
    field_.bits = 0;
    type_ = Type::NONE;
}

void Value::reset(Type type) {
    // Existing contents stay when the tag already matches: reset(Type::INT) on 5 leaves 5, while
    // on a string it frees the text and leaves 0.
    if (type_ == type) return;
    clear();
    switch (type) {
    case Type::STRING: field_.strVal = new std::string(); break;
    case Type::VECTOR: field_.vectorVal = new ValueVector(); break;
    case Type::MAP: field_.mapVal = new ValueMap(); break;
    case Type::INT_KEY_MAP: field_.intKeyMapVal = new ValueMapIntKey(); break;
    default: break;
    }
    type_ = type;
}

std::string Value::getTabs(int depth) {
    return depth > 0 ? std::string(static_cast<size_t>(depth), '\t') : std::string();
}

// Recursive dump in which depth is the number of tabs and every result ends in a newline. A list
// of the ints 1 and 2 at depth 0 gives the lines "[", "0: 1", "1: 2" and "]", the middle two
// behind one tab.
std::string Value::visit(const Value& v, int depth) {
    std::string out;
    switch (v.type_) {
    case Type::VECTOR: {
        // A nested container is appended right after its "key: ", so this newline puts the bracket
        // on a line of its own.
        if (depth > 0) out += "\n";
        out += getTabs(depth) + "[\n";
        int i = 0;
        for (const auto& child : *v.field_.vectorVal) {
            out += getTabs(depth + 1) + std::to_string(i++) + ": " + visit(child, depth + 1);
        }
        out += getTabs(depth) + "]\n";
        break;
    }
    case Type::MAP: {
        if (depth > 0) out += "\n";
        out += getTabs(depth) + "{\n";
        // The map is unordered, so entries come out in no fixed order.
        for (const auto& kv : *v.field_.mapVal) {
            out += getTabs(depth + 1) + kv.first + ": " + visit(kv.second, depth + 1);
        }
        out += getTabs(depth) + "}\n";
        break;
    }
    case Type::INT_KEY_MAP: {
        if (depth > 0) out += "\n";
        out += getTabs(depth) + "{\n";
        for (const auto& kv : *v.field_.intKeyMapVal) {
            out += getTabs(depth + 1) + std::to_string(kv.first) + ": " + visit(kv.second, depth + 1);
        }
        out += getTabs(depth) + "}\n";
        break;
    }
    default: out += v.asString() + "\n"; break;
    }
    return out;
}

std::string Value::getDescription() const { return "\n" + visit(*this, 0); }

} // namespace ge
