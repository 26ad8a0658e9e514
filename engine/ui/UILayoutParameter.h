// ge::ui::Margin and the layout parameters a widget hands its parent layout (plain, linear
// with a gravity, relative with an alignment and names). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace ge {
namespace ui {

class Margin {
public:
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    Margin(const Margin& other) = default;
    Margin& operator=(const Margin& other) = default;

    void setMargin(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    bool equals(const Margin& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }

    static const Margin ZERO;
};

class LayoutParameter : public Ref {
public:
    enum class Type : int32_t { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    static LayoutParameter* create();
    ~LayoutParameter() override = default;

    void setMargin(const Margin& margin) { this->margin = margin; }
    const Margin& getMargin() const { return margin; }
    Type getLayoutType() const { return layoutType; }

    // A new autoreleased parameter of the same class with this one's properties.
    LayoutParameter* clone();
    virtual LayoutParameter* createCloneInstance();
    virtual void copyProperties(LayoutParameter* model);

    // Public for scripts' new; create() is the usual way in.
    LayoutParameter() = default;

protected:
    Margin margin;
    Type layoutType = Type::NONE;
};

class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity : int32_t {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6
    };

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { this->gravity = gravity; }
    LinearGravity getGravity() const { return gravity; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

    // Public for scripts' new; create() is the usual way in.
    LinearLayoutParameter() { layoutType = Type::LINEAR; }

protected:
    LinearGravity gravity = LinearGravity::NONE;
};

class RelativeLayoutParameter : public LayoutParameter {
public:
    // Values above 21 may reach the relative layout from files; it decides what they mean.
    enum class RelativeAlign : int32_t {
        NONE = 0,
        PARENT_TOP_LEFT,
        PARENT_TOP_CENTER_HORIZONTAL,
        PARENT_TOP_RIGHT,
        PARENT_LEFT_CENTER_VERTICAL,
        CENTER_IN_PARENT,
        PARENT_RIGHT_CENTER_VERTICAL,
        PARENT_LEFT_BOTTOM,
        PARENT_BOTTOM_CENTER_HORIZONTAL,
        PARENT_RIGHT_BOTTOM,
        LOCATION_ABOVE_LEFTALIGN,
        LOCATION_ABOVE_CENTER,
        LOCATION_ABOVE_RIGHTALIGN,
        LOCATION_LEFT_OF_TOPALIGN,
        LOCATION_LEFT_OF_CENTER,
        LOCATION_LEFT_OF_BOTTOMALIGN,
        LOCATION_RIGHT_OF_TOPALIGN,
        LOCATION_RIGHT_OF_CENTER,
        LOCATION_RIGHT_OF_BOTTOMALIGN,
        LOCATION_BELOW_LEFTALIGN,
        LOCATION_BELOW_CENTER,
        LOCATION_BELOW_RIGHTALIGN
    };

    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { this->align = align; }
    RelativeAlign getAlign() const { return align; }
    void setRelativeToWidgetName(const std::string& name) { relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return relativeWidgetName; }
    void setRelativeName(const std::string& name) { relativeLayoutName = name; }
    const std::string& getRelativeName() const { return relativeLayoutName; }
    // Set by the relative layout once the widget has been placed in the current pass.
    void setPut(bool put) { this->put = put; }
    bool isPut() const { return put; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

    // Public for scripts' new; create() is the usual way in.
    RelativeLayoutParameter() { layoutType = Type::RELATIVE; }

protected:
    RelativeAlign align = RelativeAlign::NONE;
    std::string relativeWidgetName;
    std::string relativeLayoutName;
    bool put = false;
};

// What a layout asks of each child: its active parameter.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace ui
} // namespace ge
