// A scratch folder for conversion tests, and a way to run a conversion in a
// child process with lowered privileges or limits.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "support/test_messages.h"
#include "vtproj/gzip/gzip_test_data.h"
#include "vtproj/process.h"

namespace vtproj::testing {

// SetUp makes a new folder for each test and TearDown removes it; the helpers take names relative
// to dir_. mkdtemp creates the folder with mode 0700, so it is widened to 0755 to let a child
// running as another user enter it.
class ConversionTest : public ::testing::Test {
 public:
  void SetUp() override {
    // A writable array, since mkdtemp puts the chosen name in place of the X's.
    char pattern[] = "/tmp/vtproj-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ::chmod(pattern, 0755);
  }
  void TearDown() override {
    std::error_code ignored;
    // A test may have taken write permission from the folder, and its entries can't be deleted
    // until the owner has it back. Errors go to `ignored`, so cleanup doesn't throw.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  const Messages& messages() const { return real_messages(); }
  const ErrorMessages& errors() const { return real_messages().errors; }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  void write_project(const std::string& name, const std::string& text) const {
    write(name, gzip_member(text));
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  // Names starting with a dot are listed too, so a leftover hidden temporary file shows up here.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  ProcessResult convert(const std::string& name, const ConvertOptions& options = {}) const {
    return process_vtproj_file(path(name), messages(), options);
  }

  std::string failed_decompress(std::string_view description) const {
    return errors().failed_decompress + ": " + std::string(description) + ". " +
           errors().failed_decompress_hint;
  }

  std::filesystem::path dir_;
};

// Runs `work` in a forked child (after `prepare`, e.g. dropping privileges)
// and returns its result's status and message.
struct ChildResult {
  std::string status;
  std::string message;
};
inline ChildResult run_in_child(const std::function<void()>& prepare,
                                const std::function<ProcessResult()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return {"pipe failed", ""};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // Runs in the child only, so lowered privileges or limits don't stay with the test process.
    prepare();
    const std::string json = to_json(work());
    const ssize_t ignored = ::write(fds[1], json.data(), json.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string json;
  char buffer[4096];
  // Reads until end of file, which comes only once every write end is closed, the parent's own
  // included. Reading before waitpid matters: a child whose text overfills the pipe would
  // otherwise block while the parent waits for it.
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) json.append(buffer, got);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // With exceptions off, empty or cut-off JSON gives a discarded value, which is not an object. A
  // child that ended before writing is therefore reported as "child failed".
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_object()) return {"child failed", json};
  return {parsed["status"].get<std::string>(), parsed["message"].get<std::string>()};
}

// Root ignores permission bits, so permission tests run as "nobody".
inline void drop_privileges() {
  if (::geteuid() == 0) {
    // The group goes first, because after setuid the process may no longer change it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
  }
}

}  // namespace vtproj::testing
