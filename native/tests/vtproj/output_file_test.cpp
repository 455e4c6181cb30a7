// The output file is invisible until published, never replaces anything and
// leaves nothing behind when it is not published, under either naming.
#include "vtproj/output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string_view>

#include "vtproj/conversion_fixture.h"

namespace vtproj {
namespace {

using Naming = PendingOutputFile::Naming;
using testing::ConversionTest;

// Runs `work` in a forked child and returns its exit status, or -1 when the
// child was killed.
int exit_status_in_child(const std::function<int()>& work) {
  // The child leaves through _exit, which skips exit handlers and the parent's fixture cleanup.
  // Objects local to `work` are still destroyed when it returns.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit status has 8 bits, enough for the small errno values passed through it, such as
  // EACCES. It is never negative, so -1 cannot be mistaken for one.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A short write counts as a failure too; there is no retry for the rest.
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
  // Of the usual 0666, a mask of 027 leaves 0640, the mode expected below. The mask holds for the
  // whole process and is put back after the block.
  const mode_t previous = ::umask(027);
  {
    // The inner block ends the object's life before the folder is looked at: destroying it must
    // keep the published file and leave no second name.
    PendingOutputFile file(GetParam());
    create_written(file, "contents");
    ASSERT_EQ(file.publish(path("out")), 0);
  }
  ::umask(previous);
  EXPECT_EQ(read("out"), "contents");
  struct stat info {};
  ASSERT_EQ(::stat(path("out").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), std::set<std::string>{"out"});
}

TEST_P(OutputFileTest, NothingAtTheFinalNameIsReplaced) {
  // The dangling link has no file behind it, yet its name is taken. A check that follows links
  // would see nothing there.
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
    // Clears what the previous round placed. In the first round there is nothing to remove, which
    // is not an error.
    std::filesystem::remove(path("out"));
    occupant.place(*this);
    {
      PendingOutputFile file(GetParam());
      create_written(file, "contents");
      EXPECT_EQ(file.publish(path("out")), EEXIST);
    }
    EXPECT_EQ(entries(), std::set<std::string>{"out"});
    // is_symlink looks at the link itself. Publishing must neither replace the link nor write
    // through it, which would create "nowhere".
    if (std::filesystem::is_symlink(path("out"))) {
      EXPECT_FALSE(std::filesystem::exists(path("nowhere")));
    } else {
      EXPECT_EQ(read("out"), "someone else's");
    }
  }
}

// The first file is given up by its destructor alone. The second is discarded first, so its
// destructor then runs on an object that has already let go.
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
  // Root is not held back by the folder's mode, so privileges are dropped before create(). That
  // happens in a child because it would otherwise last for the rest of the test run. The error
  // from create() travels back as the exit status.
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

// SIGKILL cannot be caught, so no destructor gets to remove the file, and the folder must be empty
// without its help. This runs with the default naming only.
TEST_F(ConversionTest, KilledWhileWritingLeavesNothing) {
  const int status = exit_status_in_child([this] {
    PendingOutputFile file;
    // Status 1 means the setup failed and 2 that the child outlived the signal, so -1 is left for
    // a real kill after the bytes were written.
    if (file.create(dir_.string()) != 0 || !write_all(file.fd(), "half a copy")) return 1;
    ::kill(::getpid(), SIGKILL);
    return 2;
  });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(entries(), std::set<std::string>{});
}

}  // namespace
}  // namespace vtproj
