// __String: the reference-counted string object scripts see as "GEString". Main thread.
#pragma once

#include <cstddef>
#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace ge {

class DataVisitor;

class __String : public Ref, public Clonable {
public:
    __String() = default;
    explicit __String(const std::string& text) : text(text) {}

    static __String* create(const std::string& text);
    // Holds the bytes up to the first NUL; null bytes give null.
    static __String* createWithData(const unsigned char* bytes, size_t length);
    // The whole file as text, resolved through the file utilities.
    static __String* createWithContentsOfFile(const std::string& filename);

    const char* getCString() const { return text.c_str(); }
    const std::string& getString() const { return text; }
    int length() const { return static_cast<int>(text.size()); }

    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for "", "0" and "false" only.
    bool boolValue() const;

    int compare(const char* other) const;

    virtual bool isEqual(const Ref* object);
    virtual void acceptVisitor(DataVisitor& visitor);
    __String* clone() const override;

private:
    std::string text;
};

} // namespace ge
