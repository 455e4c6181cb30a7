// An App that records what the program and the shared checks ask of the
// shell's backend.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/shell.h"

namespace test_support {

class FakeWindow final : public shell::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  void close() override { ++close_requests; }
  int close_requests = 0;

 private:
  std::string label_;
};

class FakeApp final : public shell::App {
 public:
  shell::Window* window(std::string_view label) override {
    for (auto& window : windows) {
      if (window.label() == label) return &window;
    }
    return nullptr;
  }
  void exit(int status) override { exit_statuses.push_back(status); }
  void spawn(shell::Task task) override { tasks.push_back(std::move(task)); }
  bool stopping() const override { return stopping_flag; }
  void post(shell::Task task, std::chrono::milliseconds delay) override {
    if (run_posts_at_once) return task();
    posted.emplace_back(std::move(task), delay);
  }
  void ask(const shell::Question& question, std::function<void(bool)> answer) override {
    questions.emplace_back(question, std::move(answer));
  }

  // What a backend calls.
  using shell::App::choose_menu_item;
  using shell::App::open_files;
  using shell::App::allows_close;
  // Runs the tasks posted to the main loop so far, in their order.
  void run_posted() {
    for (auto& [task, delay] : std::exchange(posted, {})) task();
  }
  // As a backend does when it stops taking work.
  void begin_stopping() {
    stopping_flag = true;
    notify_stopping();
  }

  std::vector<FakeWindow> windows;
  std::vector<int> exit_statuses;
  std::vector<std::pair<std::string, std::string>> emitted;
  bool fail_emits = false;
  std::optional<shell::MenuBar> installed_menu;
  int opened_files_announcements = 0;
  std::vector<shell::Task> tasks;
  std::vector<std::pair<shell::Task, std::chrono::milliseconds>> posted;
  std::vector<std::pair<shell::Question, std::function<void(bool)>>> questions;
  bool stopping_flag = false;
  // Runs what is posted to the main loop at once, on the posting thread.
  bool run_posts_at_once = false;

 protected:
  std::optional<std::string> emit_impl(std::string_view event, std::string_view payload) override {
    emitted.emplace_back(event, payload);
    if (fail_emits) return std::string("emit failed");
    return std::nullopt;
  }
  std::optional<std::string> set_menu_impl(const shell::MenuBar& menu) override {
    installed_menu = menu;
    return std::nullopt;
  }
  void announce_opened_files_impl() override { ++opened_files_announcements; }
};

// Records the answer given to a call.
class RecordingReply final : public shell::Reply {
 public:
  struct Answer {
    std::optional<bool> ok;
    std::string text;
  };
  explicit RecordingReply(std::shared_ptr<Answer> answer) : answer_(std::move(answer)) {}
  void resolve(std::string json) override { *answer_ = {true, std::move(json)}; }
  void reject(std::string text) override { *answer_ = {false, std::move(text)}; }

 private:
  std::shared_ptr<Answer> answer_;
};

}  // namespace test_support
