// host::BridgeValue: a value crossing the class-method bridge the way the platform's objects
// would: null, a number object with its type encoding, a string, a dictionary, or another
// object known only by its description. host::BridgeResult: a class method's return with its
// return type encoding. Plain values; any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host {

class BridgeValue {
public:
    enum class Kind { Null, Number, String, Dictionary, Object };
    using Entry = std::pair<BridgeValue, BridgeValue>;

    static BridgeValue null() { return BridgeValue(); }
    static BridgeValue boolean(bool value);
    static BridgeValue integer(int value);
    static BridgeValue floating(float value);
    static BridgeValue doubleNumber(double value);
    static BridgeValue string(const std::string& text);
    static BridgeValue dictionary(std::vector<Entry> entries = {});
    // An object of any other class: only its description reaches scripts.
    static BridgeValue object(const std::string& description);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    // 'B' boolean, 'i' integer, 'f' float, 'd' double; 0 for anything but a number.
    char numberEncoding() const { return kind_ == Kind::Number ? encoding_ : 0; }
    bool boolValue() const { return number_ != 0; }
    int intValue() const { return static_cast<int>(number_); }
    float floatValue() const { return static_cast<float>(number_); }
    double doubleValue() const { return number_; }
    const std::string& text() const { return text_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // Dictionaries only: adds or replaces the entry of the key.
    void set(const BridgeValue& key, const BridgeValue& value);
    // The value under a string key, or null when there is none.
    const BridgeValue* find(const std::string& key) const;
    // The "%@" text: numbers in decimal, strings as they are, dictionaries in braces.
    std::string description() const;

private:
    Kind kind_ = Kind::Null;
    char encoding_ = 0;
    double number_ = 0;
    std::string text_;
    std::vector<Entry> entries_;
};

// Return type encodings: "v" none, "@" an object, "c" boolean, "i" integer, "f" float, and
// others (for example "d") that the bridge does not convert.
struct BridgeResult {
    std::string encoding = "v";
    BridgeValue value;

    static BridgeResult none() { return BridgeResult(); }
    static BridgeResult of(const std::string& encoding, const BridgeValue& value) { return {encoding, value}; }
};

} // namespace host
