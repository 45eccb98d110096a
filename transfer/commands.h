#pragma once

// The three working commands for one pane. Each is a fixed list of steps; a
// step that fails is skipped without a word, and every command ends by
// reading both file lists again, the left one first.
namespace transfer {

class Panes;

// Copies the pane's selected file into the other pane's directory.
void copy(const Panes &panes, int pane);
// Moves it there; the source goes only once the target is whole.
void move(const Panes &panes, int pane);
// Deletes it.
void erase(const Panes &panes, int pane);

} // namespace transfer
