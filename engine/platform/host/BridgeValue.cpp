// host::BridgeValue. Plain values.
#include "platform/host/BridgeValue.h"

#include <cstdio>

namespace host {

// Builds tagged values and turns them into text. Numbers of all four encodings share one double,
// and the encoding character decides how description() prints them. Dictionaries are entry lists
// kept in insertion order and searched linearly, with set() using description() to compare keys.
BridgeValue BridgeValue::boolean(bool value) {
    BridgeValue v;
    v.kind_ = Kind::Number;
    v.encoding_ = 'B';
    v.number_ = value ? 1 : 0;
    return v;
}

BridgeValue BridgeValue::integer(int value) {
    BridgeValue v;
    v.kind_ = Kind::Number;
    v.encoding_ = 'i';
    v.number_ = value;
    return v;
}

BridgeValue BridgeValue::floating(float value) {
    BridgeValue v;
    v.kind_ = Kind::Number;
    v.encoding_ = 'f';
    v.number_ = value;
    return v;
}

BridgeValue BridgeValue::doubleNumber(double value) {
    BridgeValue v;
    v.kind_ = Kind::Number;
    v.encoding_ = 'd';
    v.number_ = value;
    return v;
}

BridgeValue BridgeValue::string(const std::string& text) {
    BridgeValue v;
    v.kind_ = Kind::String;
    v.text_ = text;
    return v;
}

BridgeValue BridgeValue::dictionary(std::vector<Entry> entries) {
    BridgeValue v;
    v.kind_ = Kind::Dictionary;
    // Going through set() makes the last of several equal keys win.
    for (auto& entry : entries) v.set(entry.first, entry.second);
    return v;
}

BridgeValue BridgeValue::object(const std::string& description) {
    BridgeValue v;
    v.kind_ = Kind::Object;
    v.text_ = description;
    return v;
}

void BridgeValue::set(const BridgeValue& key, const BridgeValue& value) {
    if (kind_ != Kind::Dictionary) return;
    const std::string keyText = key.description();
    for (auto& entry : entries_) {
        // Keys are equal when kind and text agree. integer(1) and boolean(true) are both numbers
        // printing "1", so they share an entry, while string("1") gets its own. On a match the
        // first key object stays and only the value changes.
        if (entry.first.kind_ == key.kind_ && entry.first.description() == keyText) {
            entry.second = value;
            return;
        }
    }
    entries_.emplace_back(key, value);
}

const BridgeValue* BridgeValue::find(const std::string& key) const {
    for (const auto& entry : entries_) {
        // Only string keys can match; a number key 1 is not found by "1". The pointer returned
        // leads into entries_, so a later set() may invalidate it.
        if (entry.first.kind_ == Kind::String && entry.first.text_ == key) return &entry.second;
    }
    return nullptr;
}

std::string BridgeValue::description() const {
    char buffer[64];
    switch (kind_) {
    case Kind::Null:
        return "(null)";
    case Kind::Number:
        if (encoding_ == 'B' || encoding_ == 'i') {
            std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(number_));
        } else if (encoding_ == 'f') {
            // Seven digits hide the float's widening to double: 0.1f prints as 0.1.
            std::snprintf(buffer, sizeof buffer, "%.7g", number_);
        } else {
            // Seventeen digits are enough to read the same double back, so 0.1 prints as
            // 0.10000000000000001.
            std::snprintf(buffer, sizeof buffer, "%.17g", number_);
        }
        return buffer;
    case Kind::String:
    case Kind::Object:
        return text_;
    case Kind::Dictionary: {
        std::string out = "{\n";
        for (const auto& entry : entries_) {
            out += "    " + entry.first.description() + " = " + entry.second.description() + ";\n";
        }
        return out + "}";
    }
    }
    return std::string();
}

} // namespace host
