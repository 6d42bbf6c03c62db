// Windows paths as plain UTF-16 text: joining a name to a folder and cleaning
// the result, by the rules of the C++ library's Windows paths ("/" and "\" both
// separate; a root name is a drive such as "C:"). Our own rather than the
// library's path class, whose conversions carry the library's whole stream
// and locale machinery into the program. Platform-neutral.
#pragma once

#include <string>
#include <string_view>

namespace tessel {

// base joined with tail, as the library's path operator/ does: a tail with a
// root name and root directory (or another root name) replaces base; a tail
// with only a root directory keeps base's root name; otherwise a "\" is put
// between them when base ends in a name. "C:\a" and "b/c" give "C:\a\b/c".
std::wstring joinWindowsPath(std::wstring_view base, std::wstring_view tail);

// The path in its lexically normal form: "\" as the only separator, no
// repeated separators, no "." names, each name followed by ".." removed with
// it, ".." right after a root directory dropped, no separator after a final
// "..", and "." for what becomes empty. "C:/a/./b/../c//" gives "C:\a\c\".
std::wstring lexicallyNormalWindowsPath(std::wstring_view path);

}  // namespace tessel
