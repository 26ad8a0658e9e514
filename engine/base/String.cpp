// __String: the string object's making, comparisons and number readings. Main thread.
#include "base/String.h"

#include <cstdlib>
#include <cstring>

#include "base/DataVisitor.h"
#include "base/FileUtils.h"
#include "base/NumberUtils.h"

namespace ge {

// Makes autoreleased string objects and reads numbers and truth values from their text. The other
// factories and clone end in create, so their results are autoreleased too. The narrower number
// readings convert the result of intValue or doubleValue.
__String* __String::create(const std::string& text) {
    auto* s = new __String(text);
    s->autorelease();
    return s;
}

__String* __String::createWithData(const unsigned char* bytes, size_t length) {
    if (!bytes) return nullptr;
    // Up to the first NUL, as a terminated copy would read.
    const void* nul = memchr(bytes, 0, length);
    // For the bytes 'a', 'b', 0, 'c' and length 4 this gives 2, so the text is "ab".
    size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes) : length;
    return create(std::string(reinterpret_cast<const char*>(bytes), n));
}

__String* __String::createWithContentsOfFile(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    return create(files ? files->getStringFromFile(filename) : std::string());
}

int __String::intValue() const { return text.empty() ? 0 : atoi(text.c_str()); }

// A negative number wraps: "-1" reads as -1 and becomes 4294967295 with a 32-bit int.
unsigned int __String::uintValue() const { return static_cast<unsigned int>(intValue()); }

float __String::floatValue() const { return static_cast<float>(doubleValue()); }

double __String::doubleValue() const { return text.empty() ? 0.0 : utils::atof(text.c_str()); }

bool __String::boolValue() const { return !(text.empty() || text == "0" || text == "false"); }

int __String::compare(const char* other) const { return strcmp(text.c_str(), other ? other : ""); }

bool __String::isEqual(const Ref* object) {
    // A null object or one of another type casts to null and compares unequal.
    const auto* other = dynamic_cast<const __String*>(object);
    return other && other->text == text;
}

void __String::acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }

__String* __String::clone() const { return create(text); }

} // namespace ge
