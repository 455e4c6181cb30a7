#include "support/deep_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "vtproj/base/owned_fd.h"

namespace vtproj::testing {

bool make_deep_tree(const std::filesystem::path& root, int depth, const std::string& name,
                    const std::string& leaf_file, const std::string& leaf_bytes) {
  OwnedFd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int level = 0; level < depth && folder.valid(); ++level) {
    if (::mkdirat(folder.get(), name.c_str(), 0755) != 0) return false;
    folder = OwnedFd(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!folder.valid()) return false;
  const OwnedFd leaf(
      ::openat(folder.get(), leaf_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  return leaf.valid() &&
         ::write(leaf.get(), leaf_bytes.data(), leaf_bytes.size()) ==
             static_cast<ssize_t>(leaf_bytes.size());
}

void remove_deep_tree(const std::filesystem::path& root, const std::string& name) {
  // The top folder's child takes its place, so each step removes one level
  // with the files of that level.
  const OwnedFd top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::string spare = name + ".next";
  for (;;) {
    const OwnedFd level(::openat(top.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!level.valid()) return;
    const bool deeper = ::renameat(level.get(), name.c_str(), top.get(), spare.c_str()) == 0;
    std::error_code ignored;
    std::filesystem::remove_all(root / name, ignored);
    if (!deeper || ::renameat(top.get(), spare.c_str(), top.get(), name.c_str()) != 0) return;
  }
}

}  // namespace vtproj::testing
