// ge::ui::VBox: a layout made with its type set for a column from the top. Main thread only.
#pragma once

#include "ui/UILayout.h"

namespace ge {
namespace ui {

class VBox : public Layout {
public:
    static VBox* create();
    static VBox* create(const Size& size);
    ~VBox() override = default;

    bool init() override;
    virtual bool initWithContentSize(const Size& size);

    // Public for scripts' new; create() is the usual way in.
    VBox() = default;
};

} // namespace ui
} // namespace ge
