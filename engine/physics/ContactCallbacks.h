#pragma once
// Internal to engine/physics: the callbacks Bullet calls while it finds contacts. Bullet keeps
// them in globals, so every world installs them before it steps or queries; they find their
// world through the collider records on the shapes and leave other users' shapes alone.
//  - contact added: friction and bounciness of the pair from both colliders' materials; contacts
//    on a triangle mesh are smoothed across inner edges, and a sphere's contact point is put back
//    on the sphere along the smoothed normal;
//  - child pairs of compound shapes: the layer and pair rules, collider by collider.

class btCollisionObjectWrapper;

namespace engine::detail {

struct ColliderRecord;

void InstallContactCallbacks();

/// The collider behind the shape a wrapper holds (or the nearest enclosing one), or nullptr.
const ColliderRecord* ColliderOfWrapper(const btCollisionObjectWrapper* wrapper);

}  // namespace engine::detail
