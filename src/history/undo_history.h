// The undo history. Each step is one change to the picture: the bounding
// rectangle of the pixels it changed anywhere on the screen, and the
// picture's name with the whole name field when it changed either. Undo puts
// back what the step changed as it was before the step; redo puts it back as
// it was at that undo. The colour box and the pattern preview show the
// current choice, which undo leaves alone, so no step keeps them.
#pragma once

#include <cstddef>
#include <functional>

namespace paint16 {

// The most bytes the steps may hold together; beyond it the oldest go first.
inline constexpr std::size_t kHistoryBudget = std::size_t{40} << 20;  // 40 MiB
// Steps of any size the budget always holds.
inline constexpr std::size_t kHistoryMinSteps = 100;

// Forgets every step and the screen noted by begin_step.
void clear_history();

// Opens a step: notes the screen and the picture's name before a command
// that may change them. While a step is open it does nothing, so several
// runs can make one step.
void begin_step();
// Closes the open step, if any: compares the screen with what begin_step
// noted where it has been drawn on since and, when anything differs,
// records one step. A new step forgets the steps that could have been
// redone.
void end_step();

// Closes the open step, then puts back the screen and the name as they were
// before the last step; false when no step is left to undo. Leaves the tool,
// colour, pattern and files alone.
bool undo_step();
// Closes the open step, then puts back the screen and the name as they were
// when the last undone step was undone; false when none is left to redo.
bool redo_step();

// Called each time a step ends: recorded by end_step, undone or redone;
// the timelapse takes a frame then. An empty function: nobody is told.
void set_step_listener(std::function<void()> listener);

// Steps that undo_step and redo_step can take.
std::size_t undo_steps();
std::size_t redo_steps();
// Bytes the steps hold, as counted against kHistoryBudget: their records,
// their pixels and what the heap adds to each of its blocks.
std::size_t history_bytes();
// The bytes the largest possible step holds: every pixel of the screen and
// the name changed.
std::size_t largest_step_bytes();

}  // namespace paint16
