/*
 * Moves the player's capsule by sweeping it through the physics world, without a rigid body.
 * Update runs per frame: it stores the input and eases the camera height. FixedUpdate uses that
 * input in a fixed order: stance, sprint, velocity, then the move itself, made of a lift out of
 * the ground, a step up, a slide across and a drop back down. Cast is the basic query, Slide
 * builds on it, and both depend on the radius and height that Ready measured and SetCapsuleHeight
 * keeps current.
 */
#include "platform/kit/PlayerMotor.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/InputState.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Weapon.h"
#include "platform/kit/WeaponInventory.h"

namespace kit {

ENGINE_REGISTER(PlayerMotor) {
    c.field("walkSpeed", &PlayerMotor::walkSpeed, "4; m/s")
        .field("sprintSpeed", &PlayerMotor::sprintSpeed, "7; m/s")
        .field("crouchSpeed", &PlayerMotor::crouchSpeed, "2; m/s")
        .field("jumpSpeed", &PlayerMotor::jumpSpeed, "5; m/s upward at take-off")
        .field("gravity", &PlayerMotor::gravity, "20; m/s²")
        .field("slopeLimit", &PlayerMotor::slopeLimit, "45; degrees, steepest walkable ground")
        .field("stepOffset", &PlayerMotor::stepOffset, "0.3; m, highest step climbed without a jump")
        .field("standingCamHeight", &PlayerMotor::standingCamHeight, "0.9; m above the capsule centre")
        .field("crouchingCamHeight", &PlayerMotor::crouchingCamHeight, "0.45; m above the capsule centre")
        .field("crouchHeightFactor", &PlayerMotor::crouchHeightFactor, "0.6; capsule height crouched, of standing")
        .field("forwardSprintOnly", &PlayerMotor::forwardSprintOnly, "true; sprint only while moving forward")
        .field("visibleBody", &PlayerMotor::visibleBody, "null; carries the BodyModel")
        .field("cameraHolder", &PlayerMotor::cameraHolder, "null; raised and lowered with the stance")
        .field("moveBasis", &PlayerMotor::moveBasis, "null: the main camera under the player, else this object")
        .field("collisionMask", &PlayerMotor::collisionMask, "all layers but 2 and 9 (ragdolls); what the capsule meets")
        .field("stanceChangeSpeed", &PlayerMotor::stanceChangeSpeed, "10; 1/s")
        .field("airControl", &PlayerMotor::airControl, "5; m/s² of steering in the air")
        .field("capsule", &PlayerMotor::capsule, "null: the CapsuleCollider on this object")
        .field("canRun", &PlayerMotor::canRun, "true; sprinting is allowed")
        .field("cancelSprint", &PlayerMotor::cancelSprint, "false; the sprint was cut short until it is let go")
        .field("sprintActive", &PlayerMotor::sprintActive, "false; run-time state")
        .field("sprintReload", &PlayerMotor::sprintReload, "false; a reload the motor arranged is running")
        .field("moving", &PlayerMotor::moving, "false; run-time state")
        .field("grounded", &PlayerMotor::grounded, "false; run-time state")
        .field("jumping", &PlayerMotor::jumping, "false; run-time state")
        .field("fallingDistance", &PlayerMotor::fallingDistance, "0; m, run-time state")
        .field("crouched", &PlayerMotor::crouched, "false; run-time state")
        .field("prone", &PlayerMotor::prone, "false")
        .field("proneRisen", &PlayerMotor::proneRisen, "false")
        .field("midPos", &PlayerMotor::midPos, "0.9; m, run-time state")
        .field("hideWeapon", &PlayerMotor::hideWeapon, "false; the weapon is lowered")
        .field("lowerGunForClimb", &PlayerMotor::lowerGunForClimb, "false")
        .field("holdingObject", &PlayerMotor::holdingObject, "false")
        .field("holdingBreath", &PlayerMotor::holdingBreath, "false; head under water")
        .field("lowerGunForSwim", &PlayerMotor::lowerGunForSwim, "false")
        .field("playerHeightMod", &PlayerMotor::playerHeightMod, "0; m over the default player")
        .field("inputX", &PlayerMotor::inputX, "0; run-time state, -1..1")
        .field("inputY", &PlayerMotor::inputY, "0; run-time state, -1..1")
        .field("velocity", &PlayerMotor::velocity, "0,0,0; m/s, run-time state");
}

namespace {
constexpr float kSkin = 0.02f;       // gap kept to surfaces, so casts never start inside the ground
constexpr float kMoveDeadZone = 0.1f;  // stick values below this are no move
// Upward speed above this counts as rising in FixedUpdate; at or below it the player is treated as
// standing or falling and is tested against the ground.
constexpr float kUpSpeedEpsilon = 1e-3f;
}

void PlayerMotor::Awake() {
    if (!capsule) capsule = GetComponent<engine::CapsuleCollider>();
    // Starts the eased height at its target, so the camera does not glide into place when the
    // level begins.
    midPos = standingCamHeight;
    // A missing capsule is reported when the motor first runs: rigs built in code add it later.
}

// Guards both update methods. The failure is remembered, so the error is logged once and a capsule
// added after that first run is not picked up.
bool PlayerMotor::Ready() {
    if (broken_) return false;
    if (!capsule) capsule = GetComponent<engine::CapsuleCollider>();
    if (!capsule) {
        broken_ = true;
        engine::Debug::LogError("PlayerMotor '" + gameObject().path() +
                                "': no CapsuleCollider on the object and none set in 'capsule'; the player does not move");
        return false;
    }
    // The standing size is read only once, because SetCapsuleHeight later writes the crouched size
    // into the same collider; measuring again while crouched would make that the new standing
    // height.
    if (!measured_) {
        measured_ = true;
        radius_ = capsule->radius;
        // A capsule cannot be shorter than its two end spheres, so the height is at least the
        // diameter.
        standHeight_ = std::max(capsule->height, 2 * radius_);
        standCentreY_ = capsule->center.y;
        height_ = standHeight_;
        centreY_ = standCentreY_;
    }
    return true;
}

// Shares the single search in Rig, which fills both references; rigSearched_ keeps a player
// without an inventory from searching its children every step.
WeaponInventory* PlayerMotor::Inventory() {
    if (!inventory_ && !rigSearched_) Rig();
    return inventory_.get();
}

AimRig* PlayerMotor::Rig() {
    // Looked for once, at the first sprint: the rig is complete by then.
    if (!rigSearched_) {
        rigSearched_ = true;
        const PlayerCharacter* pc = GetComponent<PlayerCharacter>();
        // What PlayerCharacter already holds is preferred, so both components work with the same
        // inventory and rig.
        inventory_ = pc && pc->weaponInventory ? pc->weaponInventory.get() : GetComponentInChildren<WeaponInventory>(true);
        aimRig_ = pc && pc->aimRig ? pc->aimRig.get() : GetComponentInChildren<AimRig>(true);
    }
    return aimRig_.get();
}

void PlayerMotor::ReadInput() {
    const InputState* in = InputState::active.get();
    const PlayerCharacter* pc = GetComponent<PlayerCharacter>();
    const bool alive = !(pc && pc->dead);
    if (!in || !alive) {
        // A dead player, or a scene without active input, releases everything held: the capsule
        // still falls and collides, but no longer steers, crouches or sprints.
        inputX = inputY = 0;
        crouchRequested_ = sprintRequested_ = false;
        return;
    }
    inputX = engine::Mathf::Clamp(in->moveX, -1.0f, 1.0f);
    inputY = engine::Mathf::Clamp(in->moveY, -1.0f, 1.0f);
    crouchRequested_ = in->crouchHold;
    sprintRequested_ = in->sprintHold;
    // A press lasts one frame, and the frame may have had no fixed step: keep it for the next one.
    if (in->jumpPress) jumpRequested_ = true;
}

void PlayerMotor::Update() {
    if (!Ready()) return;
    ReadInput();
    const float target = crouched ? crouchingCamHeight : standingCamHeight;
    // Exponential easing, which covers the same share of the way in a given time at any frame
    // rate. With a speed of 10 and a frame of 0.02 s, k is about 0.18, so a crouch from 0.9 to
    // 0.45 first moves to about 0.82.
    const float k = 1 - std::exp(-stanceChangeSpeed * engine::Time::deltaTime);
    midPos += (target - midPos) * k;
    // The easing alone only creeps towards the target, so the last millimetre is closed at once.
    if (std::fabs(target - midPos) < 1e-3f) midPos = target;
    if (engine::Transform* holder = cameraHolder.get()) {
        engine::Vector3 p = holder->localPosition();
        // Uses the standing centre, not centreY_, which drops when crouching: midPos already
        // carries the lower stance, and the camera would otherwise sink twice.
        p.y = standCentreY_ + midPos + playerHeightMod;
        holder->SetLocalPosition(p);
    }
}

engine::Vector3 PlayerMotor::CapsuleCentre(engine::Vector3 pos) const { return pos + engine::Vector3{0, centreY_, 0}; }

// The upward part of a unit normal is the cosine of the slope's angle. With a limit of 45 degrees
// the threshold is about 0.707: a 30 degree slope (0.866) is walkable, a 60 degree one (0.5) is
// not. The small tolerance admits ground exactly at the limit.
bool PlayerMotor::Walkable(engine::Vector3 normal) const {
    return normal.y >= std::cos(slopeLimit * engine::Mathf::Deg2Rad) - 1e-4f;
}

// Tells how far the capsule can travel along dir, a unit vector, by sweeping its two end spheres
// and keeping the nearer hit. The spheres are kSkin smaller than the capsule and stop kSkin short
// of a surface, so a sphere hit at 0.5 m leaves 0.48 m of free travel.
PlayerMotor::Sweep PlayerMotor::Cast(engine::Vector3 pos, engine::Vector3 dir, float dist) const {
    Sweep best;
    const float castRadius = radius_ - kSkin;
    const float half = std::max(height_ * 0.5f - radius_, 0.0f);
    const engine::Vector3 centre = CapsuleCentre(pos);
    const engine::Vector3 ends[2] = {centre - engine::Vector3{0, half, 0}, centre + engine::Vector3{0, half, 0}};
    for (const engine::Vector3& end : ends) {
        float skipped = 0;
        // The player's own colliders are not tested at all (the casts start inside them); triggers
        // are passed by casting again from just beyond them.
        for (int pass = 0; pass < 4; ++pass) {
            engine::RaycastHit hit;
            // Reaches kSkin past the move, so a surface just beyond its end still keeps its gap;
            // what was skipped behind triggers is taken off.
            const float left = dist + kSkin - skipped;
            if (left <= 0) break;
            if (!engine::Physics::SphereCast(end + dir * skipped, castRadius, dir, hit, left, collisionMask, &transform()))
                break;
            engine::Collider* c = hit.collider.get();
            if (c && c->isTrigger) {
                skipped += hit.distance + 1e-3f;
                continue;
            }
            // Never negative: a capsule already closer than the skin stays put instead of being
            // pushed backwards.
            const float free = std::max(skipped + hit.distance - kSkin, 0.0f);
            if (!best.hit || free < best.distance) {
                best.hit = true;
                best.distance = free;
                best.normal = hit.normal;
            }
            break;
        }
    }
    if (best.hit && best.distance > dist) best.hit = false;
    // With a clear way the distance is the full move, so callers can advance by it without looking
    // at hit first.
    if (!best.hit) best.distance = dist;
    return best;
}

// Moves by delta and turns what is left along each surface met, for at most four surfaces. A
// diagonal move of (0.1, 0, 0.1) against a wall facing -x keeps (0, 0, 0.1). With walls set, steep
// surfaces act as upright walls; without it they keep their tilt, which lets a falling player
// slide down them.
engine::Vector3 PlayerMotor::Slide(engine::Vector3 pos, engine::Vector3 delta, bool walls) const {
    engine::Vector3 firstNormal{};
    for (int i = 0; i < 4; ++i) {
        const float dist = delta.magnitude();
        // Ends the move once nothing worth moving is left, and keeps the division below away from
        // zero.
        if (dist < 1e-5f) break;
        const engine::Vector3 dir = delta / dist;
        const Sweep s = Cast(pos, dir, dist);
        pos += dir * s.distance;
        if (!s.hit) break;
        engine::Vector3 n = s.normal;
        // A surface too steep to walk is a wall: the move may not climb it.
        if (walls && !Walkable(n)) {
            n.y = 0;
            // A flat ceiling has no sideways part left after y is dropped, so there is no wall
            // direction to slide along and the move ends.
            if (n.sqrMagnitude() < 1e-6f) break;
            n = n.normalized();
        }
        engine::Vector3 rest = engine::Vector3::ProjectOnPlane(delta - dir * s.distance, n);
        // In a corner of two surfaces, keep to their crease instead of bouncing between them.
        if (i > 0 && engine::Vector3::Dot(rest, firstNormal) < 0) {
            engine::Vector3 crease = engine::Vector3::Cross(firstNormal, n);
            // Two parallel surfaces facing each other have no crease; the player is wedged between
            // them and stops.
            if (crease.sqrMagnitude() < 1e-6f) break;
            crease = crease.normalized();
            rest = crease * engine::Vector3::Dot(rest, crease);
        }
        // The crease between a ramp and a steep wall can still point upward, so the rise is
        // removed here as well.
        if (walls && rest.y > 0 && !Walkable(s.normal)) rest.y = 0;
        if (i == 0) firstNormal = n;
        delta = rest;
    }
    return pos;
}

// Casts a ray from the capsule's centre down to its feet; walkable ground met on the way means the
// feet are below it. With a half height of 1 m and ground at 0.9 m the result is 0.12 m: 0.1 to
// reach the surface and 0.02 of skin. Returns 0 when nothing is met or the ground is too steep.
float PlayerMotor::SinkDepth(engine::Vector3 pos) const {
    const float half = height_ * 0.5f;
    const engine::Vector3 centre = CapsuleCentre(pos);
    float skipped = 0;
    for (int pass = 0; pass < 4; ++pass) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(centre + engine::Vector3::down() * skipped, engine::Vector3::down(), hit,
                                      half - skipped, collisionMask, &transform()))
            return 0;
        engine::Collider* c = hit.collider.get();
        if (c && c->isTrigger) {
            // Goes 1 mm past the trigger's surface, so the next ray starts beyond it and does not
            // meet it again.
            skipped += hit.distance + 1e-3f;
            continue;
        }
        if (!Walkable(hit.normal)) return 0;
        return half - (skipped + hit.distance) + kSkin;
    }
    return 0;
}

void PlayerMotor::SetCapsuleHeight(bool crouch) {
    // From 2 m standing with a factor of 0.6 the height becomes 1.2 m and the centre drops by 0.4
    // m, which leaves the bottom where it was. The height stays at least the diameter, as in
    // Ready.
    height_ = crouch ? std::max(standHeight_ * crouchHeightFactor, 2 * radius_) : standHeight_;
    // The feet stay where they are; the top comes down.
    centreY_ = standCentreY_ - (standHeight_ - height_) * 0.5f;
    // The collider follows the motor's own figures, so other physics queries meet the same shape
    // that Cast sweeps.
    if (engine::CapsuleCollider* cap = capsule.get()) {
        cap->height = height_;
        engine::Vector3 c = cap->center;
        c.y = centreY_;
        cap->center = c;
    }
}

// Crouching takes effect at once, while standing up first sweeps the top sphere through the height
// to be regained. If something solid is in the way, crouched stays set and the next fixed step
// tries again.
void PlayerMotor::UpdateStance() {
    if (crouchRequested_ && !crouched) {
        crouched = true;
        SetCapsuleHeight(true);
    } else if (!crouchRequested_ && crouched) {
        // Stand only where the head fits.
        const float rise = standHeight_ - height_;
        const float half = std::max(height_ * 0.5f - radius_, 0.0f);
        const engine::Vector3 top = CapsuleCentre(transform().position()) + engine::Vector3{0, half, 0};
        bool blocked = false;
        engine::RaycastHit hit;
        float skipped = 0;
        for (int pass = 0; pass < 4 && rise > 0; ++pass) {
            if (!engine::Physics::SphereCast(top + engine::Vector3::up() * skipped, radius_ - kSkin,
                                             engine::Vector3::up(), hit, rise + kSkin - skipped, collisionMask,
                                             &transform()))
                break;
            engine::Collider* c = hit.collider.get();
            if (c && c->isTrigger) {
                skipped += hit.distance + 1e-3f;
                continue;
            }
            blocked = true;
            break;
        }
        if (!blocked) {
            crouched = false;
            SetCapsuleHeight(false);
        }
    }
}

void PlayerMotor::UpdateSprint() {
    moving = std::fabs(inputX) > kMoveDeadZone || std::fabs(inputY) > kMoveDeadZone;
    // A cut-short sprint stays off until the player lets go of it or stops.
    if (!sprintRequested_ || !moving) cancelSprint = false;
    AimRig* rig = Rig();
    // The permission to reload ends with the reload it was given for.
    if (sprintReload && !(rig && rig->reloading)) sprintReload = false;

    const bool direction = forwardSprintOnly ? inputY > kMoveDeadZone : moving;
    sprintActive = sprintRequested_ && moving && direction && canRun && !cancelSprint && !crouched;
    if (!sprintActive) return;
    WeaponInventory* inv = Inventory();
    Weapon* weapon = inv ? inv->CurrentWeapon() : nullptr;
    if (!weapon) return;
    // The weapon's reload proceeds while sprinting only when the motor has arranged it.
    const bool wasSprintReload = sprintReload;
    // Raised only for the duration of the check, so that the weapon may start a reload in the
    // middle of a sprint. If it does, the sprint ends and cancelSprint holds it off; if not, the
    // earlier value is put back.
    sprintReload = true;
    if (weapon->CheckForReload()) {
        sprintActive = false;
        cancelSprint = true;
        // Stays raised only if the rig really reports a reload, since otherwise nothing would be
        // running for it to cover.
        sprintReload = rig && rig->reloading;
    } else {
        sprintReload = wasSprintReload;
    }
}

engine::Vector3 PlayerMotor::WishVelocity() const {
    const engine::Transform* basis = moveBasis.get();
    if (!basis) {
        engine::Camera* cam = engine::Camera::main();
        basis = cam && cam->transform().IsChildOf(transform()) ? &cam->transform() : &transform();
    }
    engine::Vector3 fwd = basis->forward();
    fwd.y = 0;
    // Looking straight up or down leaves no flat direction, so the body's own facing is used
    // instead.
    if (fwd.sqrMagnitude() < 1e-6f) fwd = transform().forward();
    fwd.y = 0;
    fwd = fwd.normalized();
    const engine::Vector3 right = engine::Vector3::Cross(engine::Vector3::up(), fwd);
    engine::Vector3 wish = right * inputX + fwd * inputY;
    // Only shortens: both axes at 1 would give a length of 1.41 and a faster diagonal, while a
    // half-pushed stick keeps its half speed.
    if (wish.sqrMagnitude() > 1) wish = wish.normalized();
    const float speed = crouched ? crouchSpeed : sprintActive ? sprintSpeed : walkSpeed;
    return wish * speed;
}

void PlayerMotor::FixedUpdate() {
    if (!Ready()) return;
    const float dt = engine::Time::fixedDeltaTime;
    // Stance comes first because the sprint is refused while crouched and the casts below use the
    // capsule's current height.
    UpdateStance();
    UpdateSprint();

    const engine::Vector3 wish = WishVelocity();
    if (grounded) {
        velocity.x = wish.x;
        velocity.z = wish.z;
    } else {
        const engine::Vector3 flat{velocity.x, 0, velocity.z};
        // In the air the speed only bends towards the wish: at 5 m/s² and a step of 0.02 s it
        // changes by at most 0.1 m/s per step, so a jump keeps its momentum.
        const engine::Vector3 steered = engine::Vector3::MoveTowards(flat, wish, airControl * dt);
        velocity.x = steered.x;
        velocity.z = steered.z;
    }
    const bool jump = jumpRequested_;
    // Cleared whether or not it is used, so a press made in the air does not turn into a jump on
    // landing.
    jumpRequested_ = false;
    const bool wasGrounded = grounded;
    if (grounded && jump) {
        velocity.y = jumpSpeed;
        jumping = true;
        grounded = false;
    } else if (grounded) {
        velocity.y = 0;
    } else {
        velocity.y -= gravity * dt;
    }

    engine::Vector3 pos = transform().position();
    // Casts pass through what they start inside, so a capsule sunk into the ground (placed so, or
    // pushed there) is first lifted out of it.
    pos.y += SinkDepth(pos);
    const engine::Vector3 start = pos;
    const engine::Vector3 flatMove{velocity.x * dt, 0, velocity.z * dt};
    // False in the step that starts a jump, since velocity.y is already jumpSpeed; stepping up and
    // snapping down would otherwise hold the player to the ground.
    const bool walking = wasGrounded && velocity.y <= kUpSpeedEpsilon;

    // Up by the step offset, across, then down again: low steps are climbed on the way.
    float stepUp = 0;
    if (walking && flatMove.sqrMagnitude() > 1e-10f) {
        // Under a low ceiling the lift is shorter than stepOffset, and the distance really gained
        // is what the drop below has to undo.
        const Sweep up = Cast(pos, engine::Vector3::up(), stepOffset);
        stepUp = up.distance;
        pos.y += stepUp;
    }
    pos = Slide(pos, flatMove, true);

    bool landed = false;
    if (velocity.y > kUpSpeedEpsilon) {
        const Sweep up = Cast(pos, engine::Vector3::up(), velocity.y * dt);
        pos.y += up.distance;
        if (up.hit) velocity.y = 0;  // head against a ceiling
    } else {
        const float fall = -velocity.y * dt;
        const float snap = walking ? stepOffset : 0;
        // Reaches down by the lift, the fall and, when walking, one more step height. With a lift
        // of 0.3 and a ledge 0.2 lower, the ground is met after 0.5 of the 0.6 m, so the player
        // stays grounded on stairs and slopes going down.
        const Sweep down = Cast(pos, engine::Vector3::down(), stepUp + fall + snap);
        if (down.hit && Walkable(down.normal)) {
            pos.y -= down.distance;
            landed = true;
        } else if (down.hit) {
            // Too steep to stand on: a climb that ends here is refused, and the player slides off.
            if (walking && pos.y - down.distance > start.y + 1e-4f) {
                // Gives up the whole step, sideways motion included, and settles again from where
                // it began.
                pos = start;
                const Sweep stay = Cast(pos, engine::Vector3::down(), fall + snap);
                pos.y -= stay.distance;
                landed = stay.hit && Walkable(stay.normal);
            } else {
                pos.y -= down.distance;
                // The snap is left out: it is reach for finding ground, not distance really
                // fallen, so only the lift and the fall are spent sliding down the slope.
                const float left = stepUp + fall - down.distance;
                if (left > 0) pos = Slide(pos, engine::Vector3::down() * left, false);
            }
        } else {
            pos.y -= stepUp + fall;  // walked off an edge: fall from here
        }
    }

    transform().SetPosition(pos);
    if (landed) {
        grounded = true;
        jumping = false;
        fallingDistance = 0;
        velocity.y = 0;
        // Forgets the old peak, so the next time off the ground is measured from its own highest
        // point.
        airTopY_ = -engine::Mathf::Infinity;
    } else {
        grounded = false;
        // Keeps the highest point since leaving the ground. A jump from 0 that peaks at 0.6 and is
        // now at -1 gives a falling distance of 1.6, counted from the peak and not from the
        // take-off.
        airTopY_ = std::max({airTopY_, start.y, pos.y});
        fallingDistance = airTopY_ - pos.y;
    }
}

} // namespace kit
