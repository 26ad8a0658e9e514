// Clonable: the second base of the boxed values and object containers; clone gives a new
// autoreleased copy.
#pragma once

namespace ge {

class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

} // namespace ge
