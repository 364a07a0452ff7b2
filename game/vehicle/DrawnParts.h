#pragma once
// A vehicle's drawn look, from a kit (content/vehicles/<Template>.kit) whose props are named after
// the vehicle's bodies: each prop is built into one low-poly mesh that rides on the object of its
// name (Chassis, RearWheel, Rider, Head, ArmLeft, ...), and the plain shapes the template draws on
// that object and its body-less children are switched off. Only drawing changes: no collider,
// body, mass or joint is touched, so a ride goes the same with or without it. A template whose
// kit names a body it lacks keeps its plain shapes there (and the kit check says so).
//
// Content fields: kit.

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/courses/SceneryKit.h"

namespace game {

class DrawnParts : public engine::Component {
  RIDGERUN_COMPONENT(DrawnParts, engine::Component)

public:
  /// The kit whose props are this vehicle's bodies.
  std::shared_ptr<SceneryKit> kit;

  static void Reflect(engine::TypeBuilder<DrawnParts>& t);

  /// Puts the kit's props on the vehicle's bodies (done when the component wakes; again, once,
  /// for a kit set after that). Does nothing without a kit or once done.
  void Dress();
  /// The objects the kit's props went onto.
  const std::vector<engine::GameObject*>& Dressed() const { return m_dressed; }

protected:
  void Awake() override;

private:
  std::vector<engine::GameObject*> m_dressed;
  bool m_done = false;
};

/// Gives a vehicle copied from the template `templateName` its drawn look when the content has a
/// kit of that name (content/vehicles/<templateName>.kit), and the dust its wheels throw up
/// (WheelDust); without a kit it keeps its plain shapes and its template's dirt spray.
/// A kit that is there but does not read is logged. Returns the component, or nullptr.
DrawnParts* DressVehicle(engine::GameObject& vehicle, std::string_view templateName);

/// Checks every vehicle kit, DIR/vehicles/<Template>.kit: it reads without a fault and each of its
/// props names an object of the template of the same name. Prints one line per fault to `err`
/// and returns how many there were.
int CheckVehicleLooks(const std::string& contentDir, std::ostream& err);

/// Adds a child "Look" to `object` that draws `prop` of `kit` in the object's frame.
engine::GameObject& AddLook(engine::GameObject& object, const SceneryKit& kit, const KitProp& prop);

/// The first object named `name` in `root`'s tree (itself included), depth first; nullptr if none.
engine::GameObject* FindInTree(engine::GameObject& root, std::string_view name);

}  // namespace game
