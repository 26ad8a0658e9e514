// ge::ui::RelativeBox: a layout made with its type set for children placed against the box or a named sibling. Main thread only.
#pragma once

#include "ui/UILayout.h"

namespace ge {
namespace ui {

class RelativeBox : public Layout {
public:
    static RelativeBox* create();
    static RelativeBox* create(const Size& size);
    ~RelativeBox() override = default;

    bool init() override;
    virtual bool initWithContentSize(const Size& size);

    // Public for scripts' new; create() is the usual way in.
    RelativeBox() = default;
};

} // namespace ui
} // namespace ge
