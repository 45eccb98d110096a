#pragma once

class PaneModel;

// The three working commands for one pane. Each is a fixed list of steps; a
// step that fails is skipped without a word, and every command ends by
// reading both file lists again, the left one first.
namespace transfer {

// Copies the pane's selected file into the other pane's directory.
void copy(const PaneModel &panes, int pane);
// Moves it there; the source goes only once the target is whole.
void move(const PaneModel &panes, int pane);
// Deletes it.
void erase(const PaneModel &panes, int pane);

} // namespace transfer
