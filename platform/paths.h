#pragma once

#include <QByteArray>

// Paths as the file system's bytes, taken apart and put together without
// asking the file system anything.
namespace platform {

// The separator between the components of a path.
constexpr char separator = '/';

struct PathParts
{
    QByteArray directory;
    QByteArray base; // empty when the path ends in a separator
};

// Splits `path` at its last separator: "a/b/c" into "a/b" and "c", "/c" into
// "/" and "c", and a bare name "c" into "." and "c".
PathParts splitPath(const QByteArray &path);

// Joins a directory and a name with the separator, without inspecting either.
QByteArray joinPath(const QByteArray &directory, const QByteArray &name);

// Whether `path` is `directory` or lies below it, as both are written.
bool isWithin(const QByteArray &path, const QByteArray &directory);

// The process's working directory, as bytes; "/" when it cannot be read.
QByteArray currentDirectory();

} // namespace platform
