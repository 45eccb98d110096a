#pragma once

#include <functional>

namespace navigation {

// How a list's read of a directory ended.
enum class ReadEnd {
    Shown,       // the list now shows what it read
    Failed,      // the directory could not be read
    NotAnswered, // its device did not answer in time
    Superseded,  // another read of the list took its place first
};

// Told, once, how a read that a list was asked for ended.
using ReadDone = std::function<void(ReadEnd)>;

} // namespace navigation
