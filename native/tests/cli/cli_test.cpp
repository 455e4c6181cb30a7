// vtproj-downgrade's arguments, exit statuses, catalogue and output streams,
// checked by running the built program.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/cli_fixture.h"
#include "support/pipe_writer.h"
#include "support/test_messages.h"
#include "vtproj/base/utf8.h"
#include "vtproj/core/project_path.h"

namespace vtproj {
namespace {

using testing::CliCall;
using testing::CliRun;
using testing::CommandLineTest;
using testing::run_cli;

// One command line and how its output must begin. Only a prefix is held, so the rest of the help
// text can change without touching the table. The exit status also decides which stream the prefix
// is looked for in.
struct UsageCase {
  std::vector<std::string> arguments;
  int exit_status;
  std::string stream_start;  // what stdout (status 0) or stderr begins with
};

TEST_F(CommandLineTest, UsageErrorsHelpAndVersion) {
  // An empty value, as in "--messages=", counts as given for getopt_long, so the program has to
  // refuse it itself, in its own wording. In "-qz" the q is accepted and only z is named. "--he"
  // works as an abbreviation as long as no other long option starts with those letters.
  // VTPROJ_VERSION must be a string literal, because it is joined to its neighbours at compile
  // time.
  const std::vector<UsageCase> cases = {
      {{}, 2, "vtproj-downgrade: no project file given\nTry 'vtproj-downgrade --help'"},
      {{"--json"}, 2, "vtproj-downgrade: no project file given"},
      {{"-"}, 2, "vtproj-downgrade: '-' is not a project file; to read paths from standard input use --files-from -"},
      {{"--", "-"}, 2, "vtproj-downgrade: '-' is not a project file"},
      {{"--frobnicate", "x.vtproj"}, 2, "vtproj-downgrade: unrecognized option '--frobnicate'"},
      {{"-qz", "x.vtproj"}, 2, "vtproj-downgrade: invalid option -- 'z'"},
      {{"--json=yes", "x.vtproj"}, 2, "vtproj-downgrade: option '--json' doesn't allow an argument"},
      {{"x.vtproj", "--messages"}, 2, "vtproj-downgrade: option '--messages' requires an argument"},
      {{"x.vtproj", "-j"}, 2, "vtproj-downgrade: option requires an argument -- 'j'"},
      {{"--messages=", "x.vtproj"}, 2, "vtproj-downgrade: --messages needs a FILE"},
      {{"--files-from="}, 2, "vtproj-downgrade: --files-from needs a FILE"},
      {{"--threads", "0", "x.vtproj"}, 2, "vtproj-downgrade: --threads needs a whole number"},
      {{"-j", "2x", "x.vtproj"}, 2, "vtproj-downgrade: --threads needs a whole number"},
      {{"--help"}, 0, "Usage: vtproj-downgrade"},
      {{"--he"}, 0, "Usage: vtproj-downgrade"},
      {{"-h"}, 0, "Usage: vtproj-downgrade"},
      {{"--version"}, 0, "vtproj-downgrade " VTPROJ_VERSION "\n"},
      {{"-V"}, 0, "vtproj-downgrade " VTPROJ_VERSION "\n"},
  };
  for (const auto& c : cases) {
    const CliRun result = run(c.arguments);
    // Help and version text belongs on standard output, usage errors on standard error.
    const std::string& stream = c.exit_status == 0 ? result.out : result.err;
    EXPECT_EQ(result.exit_status, c.exit_status) << c.stream_start;
    // When the output is shorter than the prefix, substr returns all of it, so the comparison
    // fails instead of throwing.
    EXPECT_EQ(stream.substr(0, c.stream_start.size()), c.stream_start) << stream;
    if (c.exit_status != 0) {
      // A usage error must leave standard output empty, so that a script reading it never takes an
      // error for a result.
      EXPECT_EQ(result.out, "") << c.stream_start;
    }
  }
}

// Their options are held to the option table in option_table_test.cpp.
TEST_F(CommandLineTest, HelpAndManualNameTheExitStatuses) {
  const CliRun result = run({"--help"});
  std::ifstream in(VTPROJ_SOURCE_DIR "/man/vtproj-downgrade.1");
  // The empty braces are the end-of-stream iterator, so the whole page is read. A page that can't
  // be opened gives an empty string, and the searches below then fail.
  const std::string manual((std::istreambuf_iterator<char>(in)), {});
  for (const char* text : {"Exit status", "101"}) {
    EXPECT_NE(result.out.find(text), std::string::npos) << text;
  }
  // The manual is searched as roff source, so the section heading and the bold 101 must stand
  // there with these macros.
  for (const char* text : {".SH EXIT STATUS", ".B 101"}) {
    EXPECT_NE(manual.find(text), std::string::npos) << text;
  }
}

// Every spelling getopt_long accepts leads to the same conversion.
TEST_F(CommandLineTest, OptionsTakeEveryUsualForm) {
  // Between them the rows cover separate and attached values, abbreviated long names, an option
  // after the file, and clusters of short options. In "-r0j2" the letters r and 0 take no value,
  // so j is reached and takes the remaining "2".
  const std::vector<std::vector<std::string>> spellings = {
      {"--json", "--threads", "2", "new.vtproj"},
      {"--json", "--threads=2", "new.vtproj"},
      {"--jso", "--thr=2", "new.vtproj"},
      {"-j2", "new.vtproj", "--json"},
      {"--json", "-rj", "2", "new.vtproj"},
      {"--json", "-r0j2", "--", "new.vtproj"},
  };
  for (const auto& arguments : spellings) {
    // Without this, the copy left by the previous spelling would satisfy the existence check at
    // the end of the loop.
    std::filesystem::remove(path("new_fixed.vtproj"));
    write_new("new.vtproj");
    const CliRun result = run(arguments);
    EXPECT_EQ(result.exit_status, 0) << arguments[1] << result.err;
    EXPECT_EQ(result.err, "");
    // With exceptions off, bad JSON comes back as a discarded value, so the check below can print
    // the output. The parser also refuses anything after the first value, so this holds the run to
    // a single record.
    const auto record = nlohmann::json::parse(result.out, nullptr, false);
    EXPECT_FALSE(record.is_discarded()) << result.out;
    EXPECT_TRUE(std::filesystem::exists(path("new_fixed.vtproj")));
  }
}

TEST_F(CommandLineTest, PathsAfterDoubleDashMayLookLikeOptions) {
  // The file name starts with a dash, so only the "--" before it keeps getopt_long from reading it
  // as short options.
  write_new("-x.vtproj");
  const CliRun result = run({"--json", "--", "-x.vtproj"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(std::filesystem::exists(path("-x_fixed.vtproj")));
}

TEST_F(CommandLineTest, JsonLinesNameTheirPathBeforeThePagesRecord) {
  write_new("new.vtproj");
  write_old("old.vtproj");
  const std::string latin1 = "caf\xe9.vtproj";  // not UTF-8
  write_old(latin1);
  const CliRun result = run({"--json", "new.vtproj", "old.vtproj", "missing.vtproj", latin1});
  EXPECT_EQ(result.exit_status, 1);
  const auto& m = messages();
  const std::string expected =
      "{\"path\":\"new.vtproj\"," +
      to_json(ProcessResult::fixed(fixed_message("new_fixed.vtproj"), "new_fixed.vtproj")).substr(1) +
      "\n{\"path\":\"old.vtproj\"," +
      to_json(ProcessResult::already_fixed(m.success.already_fixed)).substr(1) +
      "\n{\"path\":\"missing.vtproj\",\"status\":\"error\",\"message\":\"" +
      m.errors.file_not_exists + "\",\"code\":\"file_not_exists\"}" +
      "\n{\"path\":\"caf\xef\xbf\xbd.vtproj\",\"path_bytes\":[99,97,102,233,46,118,116,112,114,111,106]," +
      to_json(ProcessResult::already_fixed(m.success.already_fixed)).substr(1) + "\n";
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, "4 files: 1 converted, 2 already openable, 1 failed\n");
}

// A script tells the copies apart by their bytes: every name in a record
// that is not UTF-8 also comes as its bytes.
TEST_F(CommandLineTest, JsonRecordsGiveTheBytesOfEveryNameThatIsNotUtf8) {
  using Bytes = std::vector<int>;
  auto bytes = [](std::string_view text) {
    Bytes values;
    // Going through unsigned char makes 0xE9 the number 233. A signed char would give -23, which
    // no record contains.
    for (const unsigned char byte : text) values.push_back(byte);
    return values;
  };
  struct Case {
    std::string folder;
    std::string file;
    std::string output;  // the copy's path as written
    bool path_bytes;
    bool output_path_bytes;
  };
  // The two byte flags are independent: in the second row the input name needs its bytes, but the
  // copy's path is plain ASCII and does not. The folders of the third and fourth rows differ only
  // in 0xE9 against 0xE8, which the lossy text can't show. The last row is valid UTF-8 despite its
  // bidirectional control, so it gets no bytes. Its literals are split before "b" because b is a
  // hex digit and would be read as part of the escape.
  const std::vector<Case> cases = {
      {"plain", "cut.vtproj", "plain/cut_fixed.vtproj", false, false},
      // The copy of a name that is not UTF-8 takes the fallback stem.
      {"plain", "caf\xe9.vtproj", "plain/project_fixed.vtproj", true, false},
      {"d\xe9j\xe0", "cut.vtproj", "d\xe9j\xe0/cut_fixed.vtproj", true, true},
      {"d\xe8j\xe0", "caf\xe9.vtproj", "d\xe8j\xe0/project_fixed.vtproj", true, true},
      {"bidi", "a\xe2\x80\xae" "b.vtproj", "bidi/a\xe2\x80\xae" "b_fixed.vtproj", false, false},
  };
  for (const auto& c : cases) {
    const std::string input = c.folder + "/" + c.file;
    SCOPED_TRACE(input);
    std::filesystem::create_directories(path(c.folder));
    write_new(input);
    const CliRun result = run({"--json", input});
    // A failed run ends the test here, before its output is parsed, since this form of parse
    // throws on text that isn't JSON.
    ASSERT_EQ(result.exit_status, 0) << result.out << result.err;
    const auto record = nlohmann::json::parse(result.out);
    EXPECT_EQ(record.contains("path_bytes"), c.path_bytes);
    if (c.path_bytes) {
      EXPECT_EQ(record["path_bytes"].get<Bytes>(), bytes(input));
    }
    // The text form is there even when the bytes are given as well. It is the path with its
    // invalid bytes replaced, so it can't be used to open the copy.
    EXPECT_EQ(record["output_path"], to_text_lossy(c.output));
    EXPECT_EQ(record.contains("output_path_bytes"), c.output_path_bytes);
    if (c.output_path_bytes) {
      EXPECT_EQ(record["output_path_bytes"].get<Bytes>(), bytes(c.output));
    }
    EXPECT_TRUE(std::filesystem::exists(path(c.output)));
  }
}

// Readable lines show a bidirectional control as an escape, never raw.
TEST_F(CommandLineTest, ReadableLinesEscapeBidirectionalControls) {
  const std::string name = "cut\xe2\x80\xaejorp.vtproj";
  write_new(name);
  const CliRun result = run({name});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // The path in front is quoted because it needed an escape. The message after it has its control
  // escaped in the same way but gets no quotes of its own.
  EXPECT_EQ(result.out, "\"cut\\u202ejorp.vtproj\": " + messages().success.fixed +
                            ": cut\\u202ejorp_fixed.vtproj\n");
}

TEST_F(CommandLineTest, ReadableLinesSuccessesOnStdoutFailuresOnStderr) {
  write_new("new.vtproj");
  write_old("old.vtproj");
  const auto& m = messages();
  const std::vector<testing::ExpectedRun> cases = {
      {{"old.vtproj"}, 0, "old.vtproj: " + m.success.already_fixed + "\n", ""},
      {{"gone.vtproj"}, 1, "", "vtproj-downgrade: gone.vtproj: " + m.errors.file_not_exists + "\n"},
      {{"new.vtproj", "old.vtproj", "gone.vtproj"},
       1,
       "new.vtproj: " + fixed_message("new_fixed.vtproj") + "\nold.vtproj: " +
           m.success.already_fixed + "\n",
       "vtproj-downgrade: gone.vtproj: " + m.errors.file_not_exists +
           "\n3 files: 1 converted, 1 already openable, 1 failed\n"},
      // Names that would break the line come quoted, with escapes.
      {{"two\nlines.vtproj", "tab\there \"q\".vtproj"},
       1,
       "",
       "vtproj-downgrade: \"two\\nlines.vtproj\": " + m.errors.file_not_exists +
           "\nvtproj-downgrade: \"tab\\there \\\"q\\\".vtproj\": " + m.errors.file_not_exists +
           "\n2 files: 0 converted, 0 already openable, 2 failed\n"},
      // Quiet keeps the failures only: no successes, no summary.
      {{"-q", "old.vtproj", "gone.vtproj"}, 1, "",
       "vtproj-downgrade: gone.vtproj: " + m.errors.file_not_exists + "\n"},
      {{"--quiet", "--json", "old.vtproj", "gone.vtproj"}, 1,
       "{\"path\":\"gone.vtproj\",\"status\":\"error\",\"message\":\"" + m.errors.file_not_exists +
           "\",\"code\":\"file_not_exists\"}\n",
       ""},
      {{"-q", "old.vtproj", "old.vtproj"}, 0, "", ""},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path("new_fixed.vtproj"));
    const CliRun result = run(c.arguments);
    EXPECT_EQ(result.exit_status, c.exit_status) << c.arguments[0];
    EXPECT_EQ(result.out, c.out) << c.arguments[0];
    EXPECT_EQ(result.err, c.err) << c.arguments[0];
  }
}

TEST_F(CommandLineTest, BuiltInCatalogueServesACopiedBinaryOnItsOwn) {
  std::filesystem::create_directory(path("lonely"));
  const auto copy = dir_ / "lonely" / "vtproj-downgrade";
  std::filesystem::copy_file(VTPROJ_CLI_PATH, copy);
  CliCall call;
  call.program = copy;
  call.cwd = dir_ / "lonely";
  call.arguments = {"--json", "gone.vtproj"};
  const CliRun result = run_cli(call);
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.out, "{\"path\":\"gone.vtproj\",\"status\":\"error\",\"message\":\"" +
                            messages().errors.file_not_exists +
                            "\",\"code\":\"file_not_exists\"}\n");
}

TEST_F(CommandLineTest, ExplicitCatalogueReplacesTheBuiltInOne) {
  std::string toml = vtproj::testing::shipped_catalogue();
  const std::string key = "file_not_exists = ";
  const auto line = toml.find(key);
  ASSERT_NE(line, std::string::npos);
  toml.replace(line, toml.find('\n', line) - line, key + "\"Nicht gefunden\"");
  write("custom.toml", toml);
  const CliRun result = run({"--json", "--messages", "custom.toml", "gone.vtproj"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out,
            "{\"path\":\"gone.vtproj\",\"status\":\"error\",\"message\":\"Nicht gefunden\","
            "\"code\":\"file_not_exists\"}\n");
}

// A catalogue with only the keys catalogues have had from the start (a
// translation written then, say) converts, the later texts from the
// shipped catalogue.
TEST_F(CommandLineTest, CatalogueWithOnlyTheOriginalKeysIsAccepted) {
  write("original.toml", vtproj::testing::original_keys_catalogue());
  write_new("new.vtproj");
  const CliRun result = run({"--messages", "original.toml", "new.vtproj", "gone.vtproj"});
  EXPECT_EQ(result.exit_status, 1) << result.err;
  EXPECT_EQ(result.out, "new.vtproj: " + fixed_message("new_fixed.vtproj") + "\n");
  EXPECT_NE(result.err.find("gone.vtproj: " + errors().file_not_exists), std::string::npos)
      << result.err;
}

// Each bad catalogue ends the run quickly with the loading step's text; the
// guard only catches a hang.
TEST_F(CommandLineTest, BadCatalogueFailsFastWith101) {
  // This is valid TOML, but the message is a number instead of text, so it has to fail in the
  // parsing step and not in the reading step.
  write("broken.toml", "[errors]\nfile_not_exists = 1\n");
  // Nothing ever opens this pipe for writing, so an ordinary blocking open for reading would wait
  // forever.
  ASSERT_EQ(::mkfifo(path("pipe.toml").c_str(), 0600), 0);
  {
    // Creates the empty file and closes it at the end of the block; resize_file needs a file that
    // exists.
    std::ofstream huge(path("huge.toml"));
  }
  // This makes 8 GiB without using the disk for it. The 8 has to be a wide type, since shifting a
  // plain int that far overflows.
  std::filesystem::resize_file(path("huge.toml"), std::uintmax_t{8} << 30);  // sparse
  std::filesystem::create_directory(path("folder.toml"));
  // Nested deeper than the TOML reader's stack would take.
  std::string deep = "[";
  // 99,999 times "a." and the closing "a" make a table name of 100,000 parts, each nested in the
  // one before.
  for (int i = 0; i < 99'999; ++i) deep += "a.";
  write("deep.toml", deep + "a]\n");
  const std::string read_step = "CRITICAL ERROR: Failed to read messages.toml: ";
  // For the pipe, the device and the huge file only the failing step is fixed, not the reason
  // given after it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing.toml", read_step + "No such file or directory (os error 2)"},
      {"folder.toml", read_step + "Is a directory (os error 21)"},
      {"pipe.toml", read_step},
      {"/dev/zero", read_step},
      {"huge.toml", read_step},
      {"broken.toml", "CRITICAL ERROR: Failed to parse messages.toml: "},
      {"deep.toml", "CRITICAL ERROR: Failed to parse messages.toml: keys or values nested deeper"},
  };
  for (const auto& [file, start] : cases) {
    CliCall call;
    // x.vtproj doesn't exist, yet the status must be 101 and not the 1 of a missing project: the
    // catalogue is loaded before any project is looked at.
    call.arguments = {"--messages", file, "x.vtproj"};
    call.cwd = dir_;
    call.hang_guard_seconds = 20;
    const CliRun result = run_cli(call);
    EXPECT_FALSE(result.timed_out) << file;
    EXPECT_EQ(result.exit_status, 101) << file;
    EXPECT_EQ(result.err.substr(0, start.size()), start) << file << ": " << result.err;
    EXPECT_EQ(result.out, "") << file;
  }
}

// A failed write to standard output is a failure of the run, said on
// standard error, whether the disk is full or the reader is gone.
TEST_F(CommandLineTest, UnwritableStandardOutputEndsWithStatus1) {
  // One file serves all six runs: it is already openable, so no run converts it and each starts
  // from the same state.
  write_old("old.vtproj");
  for (const bool full_disk : {true, false}) {
    // Help is included because its text is printed without any project being processed, and a
    // failed write must be noticed there too.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"old.vtproj"}, {"--json", "old.vtproj"}, {"--help"}}) {
      CliCall call;
      call.arguments = arguments;
      call.cwd = dir_;
      if (full_disk) {
        // This device can be opened normally, but each write to it fails with "no space left".
        call.stdout_file = "/dev/full";
      } else {
        // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process.
        // The message and status expected below can appear only if the program outlives that
        // signal and handles the write error.
        call.stdout_closed_pipe = true;
      }
      const CliRun result = run_cli(call);
      const std::string expected = "vtproj-downgrade: standard output: " +
                                   std::string(full_disk ? "No space left on device (os error 28)"
                                                         : "Broken pipe (os error 32)") +
                                   "\n";
      // With a working standard output these same command lines end with status 0, so the 1 comes
      // from the failed write alone.
      EXPECT_EQ(result.exit_status, 1) << arguments[0];
      EXPECT_EQ(result.err, expected) << arguments[0];
    }
  }
}

// A producer started after the converter, as in `producer > p.vtproj &`
// racing `vtproj-downgrade p.vtproj`: the converter waits for it as any
// reader of a pipe does, however late it comes.
TEST_F(CommandLineTest, PipeWhoseProducerStartsLaterIsWaitedFor) {
  // The pipe must exist before the producer and the converter are given its path.
  ASSERT_EQ(::mkfifo(path("p.vtproj").c_str(), 0600), 0);
  const std::string member = testing::gzip_member("<Project Version=\"44\"></Project>");
  testing::PipeWriter producer(path("p.vtproj"));
  // The producer is set up before run(), because run() returns only once the converter has ended,
  // and the converter can't end before it has its input.
  producer.write({member});
  const CliRun result = run({"p.vtproj"});
  EXPECT_EQ(producer.finish(), "");
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "p.vtproj: " + fixed_message("p_fixed.vtproj") + "\n");
}

}  // namespace
}  // namespace vtproj
