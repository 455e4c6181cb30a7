// Project texts whose names, Project tag or nesting would take gigabytes, run
// through the built vtproj-downgrade under an address-space limit (prlimit
// --as): the limit, not a clock, shows that memory stays bounded.
#include <zlib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/address_sanitizer.h"
#include "support/deep_tree.h"

namespace vtproj {
namespace {

using testing::CliCall;
using testing::CliRun;
using testing::CommandLineTest;
using testing::run_cli;
using testing::kAddressSanitizer;

constexpr std::size_t kMiB = 1024 * 1024;

// Runs the program under prlimit with `limits` (e.g. "--as=268435456").
CliRun run_under_limits(const std::filesystem::path& cwd, const std::vector<std::string>& limits,
                        const std::vector<std::string>& arguments) {
  CliCall call;
  call.program = "/usr/bin/prlimit";
  call.arguments = limits;
  call.arguments.push_back(VTPROJ_CLI_PATH);
  call.arguments.insert(call.arguments.end(), arguments.begin(), arguments.end());
  call.cwd = cwd;
  call.hang_guard_seconds = 30;
  return run_cli(call);
}

// Runs the program under `prlimit --as=<address_space>`.
CliRun run_limited(const std::filesystem::path& cwd, std::size_t address_space,
                   const std::vector<std::string>& arguments) {
  return run_under_limits(cwd, {"--as=" + std::to_string(address_space)}, arguments);
}

// Text given as (piece, times) runs, gzip-compressed as it is produced so
// that hundreds of megabytes of it never sit in the test's memory.
struct TextRun {
  std::string piece;
  std::size_t times = 1;
};
void write_gzip_runs(const std::filesystem::path& file, const std::vector<TextRun>& runs) {
  gzFile out = gzopen(file.c_str(), "wb1");
  ASSERT_NE(out, nullptr);
  std::string block;
  for (const TextRun& run : runs) {
    // Repeats batched into writes of about a megabyte.
    const std::size_t per_write = std::max<std::size_t>(1, kMiB / std::max<std::size_t>(1, run.piece.size()));
    for (std::size_t done = 0; done < run.times;) {
      const std::size_t n = std::min(per_write, run.times - done);
      block.clear();
      for (std::size_t i = 0; i < n; ++i) block += run.piece;
      ASSERT_EQ(gzwrite(out, block.data(), static_cast<unsigned>(block.size())),
                static_cast<int>(block.size()));
      done += n;
    }
  }
  ASSERT_EQ(gzclose(out), Z_OK);
}

// Each text would need several hundred megabytes unbounded (a string doubles
// as it grows); under the limit the reader stops at its own bound with an
// XML fault instead.
TEST_F(CommandLineTest, XmlNamesTagAndNestingStayWithinTheReadersBounds) {
  if (kAddressSanitizer) GTEST_SKIP() << "address-space limits do not apply under AddressSanitizer";
  constexpr std::size_t kHuge = 200 * kMiB;
  const std::string long_name(10 * 1024, 'n');
  const struct {
    const char* name;
    std::vector<TextRun> text;
    std::string fault;
  } cases[] = {
      {"element name", {{"<"}, {"a", kHuge}, {">"}},
       "limit exceeded: the name `" + std::string(100, 'a') + "\u2026` is longer than 65536 bytes"},
      {"end tag", {{"<a></"}, {"a", kHuge}, {">"}},
       "limit exceeded: the name `" + std::string(100, 'a') + "\u2026` is longer than 65536 bytes"},
      {"attribute in the Project tag", {{"<Project Version=\"44\" Notes=\""}, {"a", kHuge}, {"\">"}},
       "limit exceeded: the `Project` start tag is longer than 16777216 bytes"},
      {"20,000 levels of 10 KB names", {{"<" + long_name + ">", 20'000}},
       "limit exceeded: the open elements take more than 67108864 bytes at `<" +
           long_name.substr(0, 100) + "\u2026>`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_gzip_runs(dir_ / "p.vtproj", c.text);
    const CliRun result = run_limited(dir_, 256 * kMiB, {"--json", "-j", "1", "p.vtproj"});
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 1) << result.err;
    const auto record = nlohmann::json::parse(result.out, nullptr, false);
    ASSERT_TRUE(record.is_object()) << result.out << result.err;
    EXPECT_EQ(record.value("status", ""), "error");
    EXPECT_EQ(record.value("message", ""), errors().xml_parsing + ": " + c.fault);
  }
  EXPECT_FALSE(std::filesystem::exists(path("p_fixed.vtproj")));
}

// -r on a tree 10,000 folders deep, with a stack of 256 KiB, 32 descriptors
// and 256 MiB of address space: the walk neither recurses per level nor
// holds a descriptor per level nor keeps a path per level, and converts the
// file at the bottom.
TEST_F(CommandLineTest, DeepTreeIsWalkedUnderSmallStackDescriptorAndMemoryLimits) {
  if (kAddressSanitizer) GTEST_SKIP() << "address-space limits do not apply under AddressSanitizer";
  constexpr int kDepth = 10'000;
  std::filesystem::create_directory(dir_ / "deep");
  ASSERT_TRUE(testing::make_deep_tree(dir_ / "deep", kDepth, "d", "p.vtproj",
                                      testing::gzip_member("<Project Version=\"44\"></Project>")));
  std::string folder = "deep";
  for (int level = 0; level < kDepth; ++level) folder += "/d";
  const CliRun result = run_under_limits(
      dir_, {"--stack=262144", "--nofile=32", "--as=" + std::to_string(256 * kMiB)},
      {"--json", "-j", "1", "-r", "deep"});
  testing::remove_deep_tree(dir_ / "deep", "d");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err.substr(0, 2000);
  const auto record = nlohmann::json::parse(result.out, nullptr, false);
  ASSERT_TRUE(record.is_object()) << result.out.substr(0, 2000) << result.err.substr(0, 2000);
  EXPECT_EQ(record.value("status", ""), "fixed");
  EXPECT_EQ(record.value("output_path", ""), folder + "/p_fixed.vtproj");
}

}  // namespace
}  // namespace vtproj
