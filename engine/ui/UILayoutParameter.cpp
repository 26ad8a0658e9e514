// Layout parameters: creation and cloning. Main thread only.
#include "ui/UILayoutParameter.h"

#include <new>

namespace ge {
namespace ui {

// The shared margin with all four sides at zero, which ListView gives its first item.
const Margin Margin::ZERO = Margin();

LayoutParameter* LayoutParameter::create() {
    auto* p = new (std::nothrow) LayoutParameter();
    if (p) p->autorelease();
    return p;
}

// Both calls are virtual, so a clone made through a base pointer gets the derived class and its
// extra fields. The result is null if the instance cannot be made.
LayoutParameter* LayoutParameter::clone() {
    LayoutParameter* copy = createCloneInstance();
    if (copy) copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) {
    if (!model) return;
    margin = model->margin;
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* p = new (std::nothrow) LinearLayoutParameter();
    if (p) p->autorelease();
    return p;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

// A model of another kind still passes on its margin, while the gravity here stays as it was. A
// null model changes nothing, as the base returns early and the cast yields null.
void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) setGravity(linear->gravity);
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    auto* p = new (std::nothrow) RelativeLayoutParameter();
    if (p) p->autorelease();
    return p;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

// The placed flag belongs to one layout pass and is not carried over.
void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    // The base copies the margin first; alignment and both names follow only when the model is
    // relative too.
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        setAlign(relative->align);
        setRelativeName(relative->relativeLayoutName);
        setRelativeToWidgetName(relative->relativeWidgetName);
    }
}

} // namespace ui
} // namespace ge
