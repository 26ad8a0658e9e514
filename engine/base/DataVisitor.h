// DataVisitor: one visit operation per boxed value and object container (acceptVisitor).
#pragma once

namespace ge {

class __Bool;
class __Integer;
class __Double;
class __String;
class __Array;
class __Dictionary;

class DataVisitor {
public:
    virtual ~DataVisitor() = default;
    virtual void visit(const __Bool* value) = 0;
    virtual void visit(const __Integer* value) = 0;
    virtual void visit(const __Double* value) = 0;
    virtual void visit(const __String* value) = 0;
    virtual void visit(const __Array* value) = 0;
    virtual void visit(const __Dictionary* value) = 0;
};

} // namespace ge
