// The menu bar commands that start over or rename: New, Save As and Clear.
#pragma once

namespace paint16 {

// New: the canvas, frame included, becomes white; the picture is named
// "noname"; the pencil, black and no filling become current, and the
// current-colour box and pattern preview show them as at start-up.
void newfile();

// Save As: forgets the name and saves through Save, which asks for one.
// When nothing was saved the earlier name stays.
void saveas();

// Clear: the canvas interior becomes white (the frame stays) and filling
// is switched off.
void clear();

}  // namespace paint16
