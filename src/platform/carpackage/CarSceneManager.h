#pragma once
// The car package's view of the scene: which car the player drives. The race registers the
// player's car; until it does, the player's car is the first car whose root object is tagged
// "Player", else the first car that is not driven by someone else.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {

class CarController;

class CarSceneManager final : public Component {
public:
    // The scene's manager, created on first use when the scene has none.
    static CarSceneManager* Instance();

    void RegisterPlayerVehicle(CarController* car);
    void DeRegisterPlayerVehicle();
    CarController* activePlayerVehicle() const;
    // Every active car of the scene, in creation order.
    std::vector<CarController*> allVehicles() const;

private:
    Ref<CarController> registered_;
};

} // namespace engine
