#pragma once

namespace transfer {

// What a pane's command does with its selected file.
enum class Operation { Copy, Move, Erase };

} // namespace transfer
