// studio::ComController: the component whose per-frame hook scripts override.
#include "studio/ComController.h"

#include <new>

#include "2d/node/Node.h"
#include "base/Create.h"
#include "base/ObjectFactory.h"

namespace studio {

namespace {

// Supplies a component whose one action is to request per-frame updates for its owner on entering
// the stage; init, onExit and update do nothing until a derived class overrides them.
ge::ObjectFactory::TypeInfo comControllerType("ComController", &ComController::createInstance);

} // namespace

ComController::ComController() { name = "GEComController"; }

ComController::~ComController() = default;

ComController* ComController::create() { return ge::createAutoreleased(new (std::nothrow) ComController()); }

ge::Ref* ComController::createInstance() { return create(); }

bool ComController::init() { return true; }

// An override that does not call this one leaves the owner unscheduled by this component.
void ComController::onEnter() {
    if (owner) owner->scheduleUpdate();
}

void ComController::onExit() {}

void ComController::update(float) {}

} // namespace studio
