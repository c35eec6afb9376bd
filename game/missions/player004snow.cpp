#include "game/missions/player004snow.hpp"

#include <string>

namespace kb::game {

namespace {

using SnowWalkers = std::vector<ObjectRef> Player004Snow::*;
constexpr SnowWalkers kSnowWalkers[10] = {
    &Player004Snow::L1Char, &Player004Snow::L2Char, &Player004Snow::L3Char, &Player004Snow::L4Char,
    &Player004Snow::L5Char, &Player004Snow::L6Char, &Player004Snow::L7Char, &Player004Snow::L8Char,
    &Player004Snow::L9Char, &Player004Snow::L10Char};

}  // namespace

void Player004Snow::describe(Describer<Player004Snow>& d) {
    d.field("Manager", &Player004Snow::Manager);
    d.field("PikingPos", &Player004Snow::PikingPos);
    d.field("Drop_pos", &Player004Snow::Drop_pos);
    d.field("Parking", &Player004Snow::Parking);
    for (int k = 1; k <= 10; ++k) d.field("L" + std::to_string(k) + "Char", kSnowWalkers[k - 1]);
    d.field("DropChar", &Player004Snow::DropChar);
    d.field("Arrows", &Player004Snow::Arrows);
    d.field("Rcccam", &Player004Snow::Rcccam);
    d.field("PlayerCam", &Player004Snow::PlayerCam);
    d.field("controls", &Player004Snow::controls);
    d.field("Door", &Player004Snow::Door);
    d.field("DoorSound", &Player004Snow::DoorSound);
}

void Player004Snow::onTriggerBegin(Object&) {}

Sequence Player004Snow::Pik1Snow() {
    co_return;
}
Sequence Player004Snow::Pik2Snow() {
    co_return;
}
Sequence Player004Snow::Pik3Snow() {
    co_return;
}
Sequence Player004Snow::Pik4Snow() {
    co_return;
}
Sequence Player004Snow::Pik5Snow() {
    co_return;
}
Sequence Player004Snow::Pik6003() {
    co_return;
}
Sequence Player004Snow::Pik7003() {
    co_return;
}
Sequence Player004Snow::Pik8003() {
    co_return;
}
Sequence Player004Snow::Pik9003() {
    co_return;
}
Sequence Player004Snow::Pik10003() {
    co_return;
}
Sequence Player004Snow::Drop1003() {
    co_return;
}
Sequence Player004Snow::Drop2003() {
    co_return;
}
Sequence Player004Snow::Drop3003() {
    co_return;
}
Sequence Player004Snow::Drop4003() {
    co_return;
}
Sequence Player004Snow::Drop5003() {
    co_return;
}
Sequence Player004Snow::Drop6003() {
    co_return;
}
Sequence Player004Snow::Drop7003() {
    co_return;
}
Sequence Player004Snow::Drop8003() {
    co_return;
}
Sequence Player004Snow::Drop9003() {
    co_return;
}
Sequence Player004Snow::Drop10003() {
    co_return;
}

}  // namespace kb::game
