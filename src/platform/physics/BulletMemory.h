#pragma once
// Where Bullet's memory comes from. Bullet clears every block it takes by hand; the C library
// hands out cleared memory more cheaply, large blocks (the collision pools, a track's tree)
// straight from the system, already zero. The blocks are laid out as Bullet's own (the
// allocation's start kept just before the aligned block), so a block taken before the switch
// is given back the same way.
namespace engine {

// Sends Bullet's allocations to the cleared allocator; the first call does it, later ones
// nothing. Call before the first Bullet object is made.
void UseClearedBulletMemory();

} // namespace engine
