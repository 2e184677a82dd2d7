/*
 * Tells speed trap checkpoints from those that add time.
 */
#pragma once
namespace Tolvex {
enum class CheckpointType { Speedtrap = 0, TimeCheckpoint = 1 };
}
