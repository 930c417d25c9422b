// The undo history. Each step is one change to the picture: the rectangle of
// the canvas bounds that it changed, before and after, and the picture's name
// and name field when it changed them. Undo and redo swap those back.
#pragma once

#include <cstddef>
#include <functional>

namespace paint16 {

// The most bytes the steps may hold together; beyond it the oldest go first.
inline constexpr std::size_t kHistoryBudget = std::size_t{40} << 20;  // 40 MiB
// Steps of any size the budget always holds.
inline constexpr std::size_t kHistoryMinSteps = 100;

// Forgets every step and the picture noted by begin_step.
void clear_history();

// Opens a step: notes the canvas bounds (frame included), the name field
// and the picture's name before a command that may change them. While a
// step is open it does nothing, so several runs can make one step.
void begin_step();
// Closes the open step, if any: compares the picture with what begin_step
// noted and, when anything differs, records one step that holds only the
// bounding rectangles of what changed. A new step forgets the steps that
// could have been redone.
void end_step();

// Closes the open step, then puts back the picture as it was before the
// last step; false when no step is left to undo. Leaves the tool, colour,
// pattern and files alone.
bool undo_step();
// Closes the open step, then applies the last undone step again; false
// when none is left to redo.
bool redo_step();

// Called each time a step ends: recorded by end_step, undone or redone;
// the timelapse takes a frame then. An empty function: nobody is told.
void set_step_listener(std::function<void()> listener);

// Steps that undo_step and redo_step can take.
std::size_t undo_steps();
std::size_t redo_steps();
// Bytes the steps hold, as counted against kHistoryBudget.
std::size_t history_bytes();
// The bytes the largest possible step holds: every watched pixel changed.
std::size_t largest_step_bytes();

}  // namespace paint16
