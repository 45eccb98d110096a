#pragma once

class QByteArray;
class QString;

namespace navigation {

// The text that shows a file name, or a path, from the file system's bytes.
// Ordinary names, in any script, show as they are. What could hide or
// disguise a name shows as an escape: \n, \t and \r, the other control
// characters and every byte that is not UTF-8 as \xNN; as \uNNNN, or
// \UNNNNNNNN past U+FFFF, the C1 controls, the bidirectional formatting
// characters, the line and paragraph separators, the format characters and
// every other code point that fonts draw as nothing (zero-width spaces and
// joiners, soft hyphens, variation selectors, tags, fillers), private-use
// characters, noncharacters, and a combining mark at the start of a name or
// after an escape; and a backslash as \\. Two different names never show
// alike.
QString shownName(const QByteArray &name);

// A shown name set between U+2068 FIRST STRONG ISOLATE and U+2069 POP
// DIRECTIONAL ISOLATE, to stand inside a sentence: it takes its direction
// from its own first letter, and nothing in it reorders the words around it.
QString isolated(const QString &shown);

} // namespace navigation
