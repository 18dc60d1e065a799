// Small pieces of path handling the file library shares; paths are joined with Join of
// dos_names.h.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace dosfs {

// The parts of a path between its slashes, empty ones included: a path that starts with
// a slash starts with an empty part, one that ends with a slash ends with one.
std::deque<std::string> PathParts(std::string_view path);

// The folder a path names its last part in: "." for a bare name, "/" at the top.
std::string FolderPart(const std::string& path);
// The last part of a path.
std::string LastPart(const std::string& path);

// Calls `each` with the name of every entry of the open folder `folder`.
void ForEachEntry(int folder, const std::function<void(const std::string&)>& each);

// What the link `name` in the open folder `folder` holds; "" when it cannot be read.
std::string ReadLinkAt(int folder, const std::string& name);

}  // namespace dosfs
