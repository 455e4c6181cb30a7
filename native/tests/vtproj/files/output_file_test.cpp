// The output file is invisible until published, never replaces anything and
// leaves nothing behind when it is not published, under either naming.
#include "vtproj/files/output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string_view>

#include "vtproj/conversion_fixture.h"

namespace vtproj {
namespace {

using Naming = PendingOutputFile::Naming;
using testing::ConversionTest;
using testing::project_text;

// Runs `work` in a forked child and returns its exit status, or -1 when the
// child was killed.
int exit_status_in_child(const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool write_all(int fd, std::string_view bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

class OutputFileTest : public ConversionTest,
                       public ::testing::WithParamInterface<Naming> {
 protected:
  // A file created in the scratch folder holding `bytes`, flushed, not yet published.
  void create_written(PendingOutputFile& file, std::string_view bytes) {
    ASSERT_EQ(file.create(dir_.string()), 0);
    ASSERT_TRUE(write_all(file.fd(), bytes));
    ASSERT_EQ(file.sync(), 0);
  }
};

TEST_P(OutputFileTest, AppearsOnlyWhenPublishedWithTheUsualPermissions) {
  const mode_t previous = ::umask(027);
  {
    PendingOutputFile file(GetParam());
    create_written(file, "contents");
    ASSERT_EQ(file.publish("out"), 0);
  }
  ::umask(previous);
  EXPECT_EQ(read("out"), "contents");
  struct stat info {};
  ASSERT_EQ(::stat(path("out").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), std::set<std::string>{"out"});
}

TEST_P(OutputFileTest, NothingAtTheFinalNameIsReplaced) {
  struct Occupant {
    const char* name;
    std::function<void(OutputFileTest&)> place;
  };
  const Occupant occupants[] = {
      {"file", [](auto& t) { t.write("out", "someone else's"); }},
      {"dangling_link",
       [](auto& t) { std::filesystem::create_symlink(t.path("nowhere"), t.path("out")); }},
  };
  for (const auto& occupant : occupants) {
    SCOPED_TRACE(occupant.name);
    std::filesystem::remove(path("out"));
    occupant.place(*this);
    {
      PendingOutputFile file(GetParam());
      create_written(file, "contents");
      EXPECT_EQ(file.publish("out"), EEXIST);
    }
    EXPECT_EQ(entries(), std::set<std::string>{"out"});
    if (std::filesystem::is_symlink(path("out"))) {
      EXPECT_FALSE(std::filesystem::exists(path("nowhere")));
    } else {
      EXPECT_EQ(read("out"), "someone else's");
    }
  }
}

TEST_P(OutputFileTest, UnpublishedFileLeavesNothing) {
  {
    PendingOutputFile file(GetParam());
    create_written(file, "contents");
  }
  {
    PendingOutputFile file(GetParam());
    create_written(file, "contents");
    file.discard();
  }
  EXPECT_EQ(entries(), std::set<std::string>{});
}

TEST_P(OutputFileTest, ReadOnlyFolderIsReportedAndLeavesNothing) {
  ::chmod(dir_.c_str(), 0555);
  const int error = exit_status_in_child([this] {
    testing::drop_privileges();
    PendingOutputFile file(GetParam());
    return file.create(dir_.string());
  });
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(entries(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Namings, OutputFileTest,
                         ::testing::Values(Naming::UnnamedWhenSupported, Naming::HiddenNameOnly),
                         [](const auto& info) {
                           return info.param == Naming::HiddenNameOnly ? "HiddenName" : "Unnamed";
                         });

TEST_F(ConversionTest, KilledWhileWritingLeavesNothing) {
  const int status = exit_status_in_child([this] {
    PendingOutputFile file;
    if (file.create(dir_.string()) != 0 || !write_all(file.fd(), "half a copy")) return 1;
    ::kill(::getpid(), SIGKILL);
    return 2;
  });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(entries(), std::set<std::string>{});
}

TEST_P(OutputFileTest, PublishTakesOnlyANameInsideTheFolder) {
  for (const char* name : {"", ".", "..", "sub/out", "/tmp/out"}) {
    PendingOutputFile file(GetParam());
    create_written(file, "contents");
    EXPECT_EQ(file.publish(name), EINVAL) << name;
  }
  EXPECT_EQ(entries(), std::set<std::string>{});
}

// The copy's permission bits are the input's, limited by the umask and
// never executable: a private project gives a private copy.
TEST_F(ConversionTest, CopyIsNoMoreReadableThanItsInput) {
  const struct {
    mode_t input;
    mode_t umask;
    mode_t copy;
  } cases[] = {
      {0600, 022, 0600}, {0640, 022, 0640}, {0644, 022, 0644}, {0666, 022, 0644},
      {0666, 0, 0666},   {0755, 022, 0644}, {04777, 0, 0666},  {0644, 077, 0600},
      {0400, 022, 0400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << "input " << c.input << ", umask " << c.umask);
    std::filesystem::remove(path("p_fixed.vtproj"));
    write_project("p.vtproj", project_text(100));
    ASSERT_EQ(::chmod(path("p.vtproj").c_str(), c.input), 0);
    const mode_t previous = ::umask(c.umask);
    const ProcessResult result = convert("p.vtproj");
    ::umask(previous);
    ASSERT_EQ(result.status, ProcessStatus::Fixed) << result.message;
    struct stat info {};
    ASSERT_EQ(::stat(path("p_fixed.vtproj").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.copy);
  }
}

class HeldConversionTest : public ConversionTest,
                           public ::testing::WithParamInterface<bool /* hidden name */> {
 protected:
  ConvertOptions options() const {
    ConvertOptions options;
    options.hooks.hidden_temporary_output = GetParam();
    return options;
  }
  std::set<std::string> entries_of(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// The output folder is opened once: renamed while the copy is written, the
// copy still lands in it, beside its input, and not in a new folder that now
// bears the old name.
TEST_P(HeldConversionTest, RenamedOutputFolderKeepsTheCopy) {
  std::filesystem::create_directory(dir_ / "folder");
  write_project("folder/p.vtproj", project_text(1000));
  ConvertOptions held = options();
  held.hooks.before_publish = [this](const std::string&) {
    std::filesystem::rename(dir_ / "folder", dir_ / "moved");
    std::filesystem::create_directory(dir_ / "folder");
  };
  const ProcessResult result = convert("folder/p.vtproj", held);
  EXPECT_EQ(result.status, ProcessStatus::Fixed) << result.message;
  EXPECT_EQ(entries_of("moved"), (std::set<std::string>{"p.vtproj", "p_fixed.vtproj"}));
  EXPECT_EQ(entries_of("folder"), std::set<std::string>{});
}

// SIGINT or SIGTERM while the copy is complete but unpublished: the process
// ends with the signal, and no temporary file is left behind.
TEST_P(HeldConversionTest, TerminatingSignalLeavesNothingBehind) {
  write_project("p.vtproj", project_text(1000));
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ConvertOptions held = options();
      held.hooks.before_publish = [&](const std::string&) {
        const char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
        for (;;) ::pause();
      };
      convert("p.vtproj", held);
      ::_exit(5);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // Held at the known point: the hidden copy is there, under its name.
    EXPECT_EQ(entries().size(), GetParam() ? 2u : 1u);
    ::kill(pid, signal_number);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(entries(), std::set<std::string>{"p.vtproj"});
  }
}

INSTANTIATE_TEST_SUITE_P(Namings, HeldConversionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HiddenName" : "Unnamed"; });

}  // namespace
}  // namespace vtproj
