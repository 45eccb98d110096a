#pragma once

// The three working commands for one pane. Each is a fixed list of steps; a
// step that fails is skipped without a word, and every command ends by
// reading both file lists again, the left one first.
namespace transfer {

class Panes;
class TransferJob;

// Copies the pane's selected file into the other pane's directory. When the
// name there is taken by another file, asks first whether to replace it; Skip
// ends the copy step. The bytes move on the returned job's worker and the
// lists are read again once it finishes; the caller owns the job. Nothing is
// returned when the step ended before any bytes moved, the lists then
// already read again.
TransferJob *copy(const Panes &panes, int pane);
// Moves it there, as Copy does; the source goes only once the target is whole.
TransferJob *move(const Panes &panes, int pane);
// Deletes it: one unlink, done at once, so never a job.
TransferJob *erase(const Panes &panes, int pane);

} // namespace transfer
