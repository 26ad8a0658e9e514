// ge::ui::HBox: a layout made with its type set for a row from the left. Main thread only.
#pragma once

#include "ui/UILayout.h"

namespace ge {
namespace ui {

class HBox : public Layout {
public:
    static HBox* create();
    static HBox* create(const Size& size);
    ~HBox() override = default;

    bool init() override;
    virtual bool initWithContentSize(const Size& size);

    // Public for scripts' new; create() is the usual way in.
    HBox() = default;
};

} // namespace ui
} // namespace ge
